/*
 * Offers the full user profile to QML and C++ next to the briefer session user that AuthProvider
 * holds. The getters read a cached optional and fall back to empty or false values without one;
 * refreshUser replaces the cache from the service, while setUser replaces it directly with a
 * profile the caller already has.
 */
#pragma once

#include "ui/api/accountrecords.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

class AuthProvider;
class UserService;

// A kind of event the calendar offers as its base set.
struct EventType
{
    QString id;
    QString name;
    QColor color;
};

// The signed-in user's profile as the service knows it, fetched again on
// every change of the signed-in user.
class UserProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userChanged)
    Q_PROPERTY(bool onboardingCompleted READ onboardingCompleted NOTIFY userChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    UserProvider(AuthProvider &auth, UserService &users, QObject *parent = nullptr);
    static UserProvider *create(QQmlEngine *qml, QJSEngine *js);

    const std::optional<UserProfile> &user() const { return m_user; }
    bool hasUser() const { return m_user.has_value(); }
    QString userId() const { return m_user ? m_user->id : QString(); }
    // False without a profile too, so check hasUser first to tell a new user from one not loaded
    // yet.
    bool onboardingCompleted() const { return m_user && m_user->onboardingCompletedAt; }
    bool isLoading() const;
    QString error() const { return m_error; }

    static const QList<EventType> &eventTypes();

    QCoro::Task<void> refreshUser();
    Q_INVOKABLE void refresh() { refreshUser(); }
    void setUser(std::optional<UserProfile> user);

signals:
    void userChanged();
    void isLoadingChanged();
    void errorChanged();

private:
    void setFetching(bool fetching);

    // Plain references: both objects must outlive this one.
    AuthProvider &m_auth;
    UserService &m_users;
    std::optional<UserProfile> m_user;
    bool m_fetching = false;
    // Raised by every fetch and every setUser; a fetch stores its result only if the value is
    // still the one it took.
    quint64 m_fetchGeneration = 0;
    // Empty while there is no error; a new fetch clears it.
    QString m_error;
};

} // namespace orvalo::ui
