#pragma once

#include "ui/settings/pauselistmodel.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::platform {
class LocalSettings;
}

namespace orvalo::ui {

// The "Configurações" dialog's state: the day window, the pauses and the
// timer's seconds, loaded when it opens and saved when asked.
class SettingsForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    enum class SecondsDisplay { Never, Last5, Always };
    Q_ENUM(SecondsDisplay)

private:
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::UserProvider *user READ user WRITE setUser NOTIFY dependenciesChanged)
    Q_PROPERTY(QString dayStart MEMBER m_dayStart NOTIFY dayStartChanged)
    Q_PROPERTY(QString dayEnd MEMBER m_dayEnd NOTIFY dayEndChanged)
    Q_PROPERTY(orvalo::ui::PauseListModel *pauses READ pauses CONSTANT)
    Q_PROPERTY(SecondsDisplay secondsDisplay READ secondsDisplay WRITE setSecondsDisplay NOTIFY
                   secondsDisplayChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static inline const QString kSecondsKey = QStringLiteral("timer_seconds_display");

    explicit SettingsForm(QObject *parent = nullptr);

    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);
    UserProvider *user() const { return m_user; }
    void setUser(UserProvider *user);
    PauseListModel *pauses() { return &m_pauses; }
    SecondsDisplay secondsDisplay() const { return m_seconds; }
    // Written to the local settings at once: "Cancelar" does not undo it.
    void setSecondsDisplay(SecondsDisplay display);
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString error() const { return m_error; }

    static SecondsDisplay readSecondsDisplay(const platform::LocalSettings &settings);
    static QString storedName(SecondsDisplay display);
    // The names pauses are saved under, in list order: trimmed, "Pausa" when
    // blank, and numbered from 2 when an earlier pause has it (any case).
    static QStringList finalPauseNames(const QStringList &names);
    // Whether a loaded pause must be sent again, given its final name.
    static bool pauseChanged(const PauseListModel::Pause &loaded, const PauseListModel::Pause &now,
                             const QString &finalName);

    Q_INVOKABLE void open();
    // A load still running when the dialog closes changes nothing.
    Q_INVOKABLE void close();
    Q_INVOKABLE void save();

    QCoro::Task<bool> load();
    QCoro::Task<bool> commit();

signals:
    void dependenciesChanged();
    void dayStartChanged();
    void dayEndChanged();
    void secondsDisplayChanged();
    void loadingChanged();
    void savingChanged();
    void errorChanged();
    // Saved: the dialog closes.
    void saved();

private:
    void setLoading(bool loading);
    void setSaving(bool saving);
    void setError(const QString &error);
    QString profileStart() const;
    QString profileEnd() const;

    QPointer<WindowServices> m_services;
    QPointer<UserProvider> m_user;
    QString m_dayStart = QStringLiteral("07:00");
    QString m_dayEnd = QStringLiteral("23:00");
    PauseListModel m_pauses;
    QList<PauseListModel::Pause> m_loaded;
    SecondsDisplay m_seconds = SecondsDisplay::Last5;
    bool m_loading = false;
    bool m_saving = false;
    QString m_error;
    // Bumped by every open and close: a load answers only its own opening.
    quint64 m_generation = 0;
};

} // namespace orvalo::ui
