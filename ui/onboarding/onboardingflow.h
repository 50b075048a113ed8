#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// The onboarding overlay's step machine: the step shown, the direction it
// was entered from, and the overlay's error line.
class OnboardingFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString direction READ direction NOTIFY stepChanged)
    Q_PROPERTY(int progressIndex READ progressIndex NOTIFY stepChanged)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(int columnWidthRem READ columnWidthRem NOTIFY stepChanged)
public:
    static const QStringList &steps();
    // The steps the progress indicator counts.
    static const QStringList &countedSteps();

    explicit OnboardingFlow(QObject *parent = nullptr);

    QString step() const { return m_step; }
    QString direction() const
    {
        return m_forward ? QStringLiteral("forward") : QStringLiteral("back");
    }
    // Position among the counted steps, -1 before them.
    int progressIndex() const { return int(countedSteps().indexOf(m_step)); }
    QString error() const { return m_error; }
    void setError(const QString &error);
    int columnWidthRem() const;

    Q_INVOKABLE void start(const QString &step);
    Q_INVOKABLE void forward(const QString &step);
    Q_INVOKABLE void back(const QString &step);
    // A click on a progress bar: only earlier steps answer.
    Q_INVOKABLE void backToProgress(int index);

signals:
    void stepChanged();
    void errorChanged();

private:
    void go(const QString &step, bool forward);

    QString m_step = QStringLiteral("welcome");
    bool m_forward = true;
    QString m_error;
};

} // namespace orvalo::ui
