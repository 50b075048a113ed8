#pragma once

#include "ui/settings/pauselistmodel.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace orvalo::ui {

struct ServiceTables;

// What the first-day steps collect, and their saving.
class OnboardingAnswers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The window's service tables and profile holder; set before any saving.
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::UserProvider *user READ user WRITE setUser NOTIFY dependenciesChanged)
    Q_PROPERTY(QString firstName MEMBER m_firstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    // Both follow the phone.
    Q_PROPERTY(QString phoneText READ phoneText NOTIFY phoneChanged)
    Q_PROPERTY(bool phoneValid READ phoneValid NOTIFY phoneChanged)
    Q_PROPERTY(QString dayStart MEMBER m_dayStart NOTIFY dayStartChanged)
    Q_PROPERTY(QString dayEnd MEMBER m_dayEnd NOTIFY dayEndChanged)
    Q_PROPERTY(orvalo::ui::PauseListModel *pauses READ pauses CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit OnboardingAnswers(QObject *parent = nullptr);

    void attach(ServiceTables *services, UserProvider *user);
    WindowServices *services() const { return m_windowServices; }
    void setServices(WindowServices *services);
    UserProvider *user() const { return m_user; }
    void setUser(UserProvider *user);

    QString phone() const { return m_phone; }
    void setPhone(const QString &typed);
    QString phoneText() const;
    bool phoneValid() const;
    PauseListModel *pauses() { return &m_pauses; }
    bool saving() const { return m_saving; }

    // Each step's continue; failures of name and phone are ignored, the
    // save answers the failure's sentence (empty on success).
    Q_INVOKABLE void saveName();
    Q_INVOKABLE void savePhone();
    QCoro::Task<void> updateProfile(QJsonObject changes);
    // The sentence of the failure (the fallback when it has none), empty on
    // success.
    QCoro::Task<QString>
    save(bool markComplete, QString fallback = QStringLiteral("Erro ao salvar suas preferências"));
    Q_INVOKABLE void savePauses(bool skip);

    // A user who left the first day half-way starts again at its first
    // step; the fields show what the service already holds instead of the
    // defaults, unless something was typed meanwhile.
    Q_INVOKABLE void resume();
    QCoro::Task<void> loadSavedPauses();

signals:
    void firstNameChanged();
    void phoneChanged();
    void dayStartChanged();
    void dayEndChanged();
    void savingChanged();
    void dependenciesChanged();
    // The outcome of savePauses: empty error on success.
    void pausesSaved(const QString &error);

private:
    void applyProfile();
    static QList<PauseListModel::Pause> defaultPauses();

    QPointer<UserProvider> m_user;
    QPointer<WindowServices> m_windowServices;
    ServiceTables *m_services = nullptr;
    QString m_firstName;
    QString m_phone;
    QString m_dayStart = QStringLiteral("07:00");
    QString m_dayEnd = QStringLiteral("23:00");
    PauseListModel m_pauses;
    bool m_saving = false;
    bool m_resuming = false;
    QMetaObject::Connection m_profileWatch;
};

} // namespace orvalo::ui
