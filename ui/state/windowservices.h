#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::ui {

struct ServiceTables;

// The window's service tables, for the objects that QML creates and that
// send requests of their own.
class WindowServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    explicit WindowServices(ServiceTables &tables, QObject *parent = nullptr)
        : QObject(parent), m_tables(tables)
    {}
    static WindowServices *create(QQmlEngine *qml, QJSEngine *js);

    ServiceTables &tables() const { return m_tables; }

private:
    ServiceTables &m_tables;
};

} // namespace orvalo::ui
