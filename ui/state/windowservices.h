#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::platform {
class LocalSettings;
}

namespace orvalo::ui {

struct ServiceTables;
class CalendarDataProvider;
class EventService;
class NotificationService;
class PlanningCommands;
class TaskDragProvider;
class TaskWindowService;
class UserProvider;

// The window's service tables, its bridges to the shell and the other
// window, its state holders and its write path, for the objects that QML
// creates and that act on their own: such an object takes them when QML
// begins it (`of`), never through properties that QML sets later.
class WindowServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    struct Parts
    {
        ServiceTables &tables;
        platform::LocalSettings &settings;
        EventService &events;
        TaskWindowService &taskWindow;
        PlanningCommands &commands;
        CalendarDataProvider &store;
        UserProvider &user;
        NotificationService &notifications;
        TaskDragProvider &taskDrag;
    };

    explicit WindowServices(Parts parts, QObject *parent = nullptr)
        : QObject(parent), m_parts(parts)
    {}
    static WindowServices *create(QQmlEngine *qml, QJSEngine *js);
    // The parts of the window whose engine made `madeByQml`; from its
    // `classBegin()` on, when its engine is known.
    static WindowServices &of(const QObject *madeByQml);

    ServiceTables &tables() const { return m_parts.tables; }
    platform::LocalSettings &settings() const { return m_parts.settings; }
    EventService &events() const { return m_parts.events; }
    TaskWindowService &taskWindow() const { return m_parts.taskWindow; }
    PlanningCommands &commands() const { return m_parts.commands; }
    CalendarDataProvider &store() const { return m_parts.store; }
    UserProvider &user() const { return m_parts.user; }
    NotificationService &notifications() const { return m_parts.notifications; }
    TaskDragProvider &taskDrag() const { return m_parts.taskDrag; }

private:
    Parts m_parts;
};

} // namespace orvalo::ui
