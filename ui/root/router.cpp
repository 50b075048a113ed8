/*
 * Keeps the window's address as a stack of URLs whose last entry is the current one. Routes pass
 * through resolve() before they are stored; navigate() and back() announce the change.
 */
#include "router.h"

namespace orvalo::ui {

Router::Router(const QString &initialRoute, QObject *parent) : QObject(parent)
{
    m_history.append(resolve(initialRoute));
}

QUrl Router::resolve(const QString &route)
{
    // With the scheme in front, the route parses into path and query: "/auth?a=1" has the path
    // "/auth", so it becomes the calendar and loses its query.
    QUrl url(QStringLiteral("orvalo:") + route);
    const QString path = url.path();
    if (path.isEmpty() || path == u"/" || path == u"/auth")
        return QUrl(QStringLiteral("orvalo:/calendar"));
    return url;
}

QString Router::queryItem(const QString &key) const
{
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

void Router::navigate(const QString &route, bool replace)
{
    const QUrl target = resolve(route);
    if (replace)
        m_history.last() = target;
    else
        m_history.append(target);
    emit routeChanged();
}

void Router::back()
{
    if (!canGoBack())
        return;
    m_history.removeLast();
    emit routeChanged();
}

QStringList Router::history() const
{
    QStringList paths;
    for (const QUrl &url : m_history)
        paths.append(url.path());
    return paths;
}

} // namespace orvalo::ui
