#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// The pickers' and fields' rules, for the views.
class Pickers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    using QObject::QObject;

    // Weekday lists come from JavaScript arrays.
    Q_INVOKABLE static QString weekdaySummary(const QVariantList &days);
    Q_INVOKABLE static QVariantList toggleWeekday(const QVariantList &days, int day);
    Q_INVOKABLE static bool weekdayIsOn(const QVariantList &days, int day);
};

} // namespace orvalo::ui
