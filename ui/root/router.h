/*
 * Keeps a window's addresses as a list of URLs whose last entry is the current one; the path, the
 * query and whether one can go back are all derived from that list, and routeChanged announces
 * them together.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

// The window's address and its navigation history.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    Q_PROPERTY(QString path READ path NOTIFY routeChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY routeChanged)
public:
    explicit Router(const QString &initialRoute, QObject *parent = nullptr);
    static Router *create(QQmlEngine *qml, QJSEngine *js);

    QString path() const { return current().path(); }
    // For "/calendar?view=week", path() is "/calendar" and this holds view=week.
    QUrlQuery query() const { return QUrlQuery(current()); }
    Q_INVOKABLE QString queryItem(const QString &key) const;
    bool canGoBack() const { return m_history.size() > 1; }

    Q_INVOKABLE void navigate(const QString &route, bool replace = false);
    Q_INVOKABLE void back();

    QStringList history() const;

signals:
    void routeChanged();

private:
    // constLast() needs a non-empty list, so the history must keep at least one entry.
    QUrl current() const { return m_history.constLast(); }
    // "/" and "/auth" stand for the calendar and are never kept.
    static QUrl resolve(const QString &route);

    QList<QUrl> m_history;
};

} // namespace orvalo::ui
