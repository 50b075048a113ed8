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
class EventService;
class PlanningCommands;
class TaskWindowService;

// The window's service tables, its bridges to the shell and the other
// window, and its write path, for the objects that QML creates and that act
// on their own.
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
    };

    explicit WindowServices(Parts parts, QObject *parent = nullptr)
        : QObject(parent), m_parts(parts)
    {}
    static WindowServices *create(QQmlEngine *qml, QJSEngine *js);

    ServiceTables &tables() const { return m_parts.tables; }
    platform::LocalSettings &settings() const { return m_parts.settings; }
    EventService &events() const { return m_parts.events; }
    TaskWindowService &taskWindow() const { return m_parts.taskWindow; }
    PlanningCommands &commands() const { return m_parts.commands; }

private:
    Parts m_parts;
};

} // namespace orvalo::ui
