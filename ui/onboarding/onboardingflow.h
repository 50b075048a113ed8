#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// The onboarding overlay's step machine: the step shown, the direction it
// was entered from, and the overlay's error line.
class OnboardingFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    enum class Step { Welcome, Auth, Name, Phone, Day, Pauses, Braindump, Building };
    Q_ENUM(Step)
    enum class Direction { Forward, Back };
    Q_ENUM(Direction)

private:
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(Direction direction READ direction NOTIFY directionChanged)
    // Derived from the step.
    Q_PROPERTY(int progressIndex READ progressIndex NOTIFY stepChanged)
    Q_PROPERTY(int columnWidthRem READ columnWidthRem NOTIFY stepChanged)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)

public:
    // The steps the progress indicator counts, in order.
    static const QList<Step> &countedSteps();

    explicit OnboardingFlow(QObject *parent = nullptr);

    Step step() const { return m_step; }
    Direction direction() const { return m_direction; }
    // Position among the counted steps, -1 before them.
    int progressIndex() const { return int(countedSteps().indexOf(m_step)); }
    QString error() const { return m_error; }
    void setError(const QString &error);
    int columnWidthRem() const;

    Q_INVOKABLE void start(orvalo::ui::OnboardingFlow::Step step);
    Q_INVOKABLE void forward(orvalo::ui::OnboardingFlow::Step step);
    Q_INVOKABLE void back(orvalo::ui::OnboardingFlow::Step step);
    // A click on a progress bar: only earlier steps answer.
    Q_INVOKABLE void backToProgress(int index);

signals:
    void stepChanged();
    void directionChanged();
    void errorChanged();

private:
    void go(Step step, Direction direction);

    Step m_step = Step::Welcome;
    Direction m_direction = Direction::Forward;
    QString m_error;
};

} // namespace orvalo::ui
