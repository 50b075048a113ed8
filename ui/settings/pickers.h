#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// The pickers' and fields' rules, for the views.
class Pickers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString weekdaySummary(const QList<int> &days);
    Q_INVOKABLE static QList<int> toggleWeekday(const QList<int> &days, int day);
    Q_INVOKABLE static bool weekdayIsOn(const QList<int> &days, int day);
    Q_INVOKABLE static QString formatPhone(const QString &typed);
};

} // namespace orvalo::ui
