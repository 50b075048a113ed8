/*
 * Converts an Item to the JSON object it is stored as, and back. toJson writes title, group, type
 * and estimate in every case and the rest where they are set, so a missing key means "not given"
 * and fromJson reads it that way. The day part travels as a name, through partName one way and
 * dayPartNamed the other. The round trip is not exact: unread is not written, and changed comes
 * back false.
 */
#include "service/assistant/item.h"

#include <algorithm>

namespace orvalo::service::assistant {

static QString partName(DayPart part)
{
    switch (part) {
    case DayPart::Morning:
        return QStringLiteral("morning");
    case DayPart::Afternoon:
        return QStringLiteral("afternoon");
    case DayPart::Evening:
        return QStringLiteral("evening");
    case DayPart::Early:
        return QStringLiteral("early");
    case DayPart::LateAfternoon:
        return QStringLiteral("late-afternoon");
    case DayPart::AfterLunch:
        return QStringLiteral("after-lunch");
    case DayPart::None:
        break;
    }
    return {};
}

DayPart dayPartNamed(const QString &name)
{
    // Comparison is exact, so "Manha" or "manhã" gives None: the text has to be lower-cased and
    // stripped of accents first.
    if (name == QLatin1String("morning") || name == QLatin1String("manha"))
        return DayPart::Morning;
    if (name == QLatin1String("afternoon") || name == QLatin1String("tarde"))
        return DayPart::Afternoon;
    if (name == QLatin1String("evening") || name == QLatin1String("noite"))
        return DayPart::Evening;
    if (name == QLatin1String("early"))
        return DayPart::Early;
    if (name == QLatin1String("late-afternoon"))
        return DayPart::LateAfternoon;
    if (name == QLatin1String("after-lunch"))
        return DayPart::AfterLunch;
    return DayPart::None;
}

QJsonObject Item::toJson() const
{
    QJsonObject object{{QStringLiteral("title"), title},
                       {QStringLiteral("group"), group},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("estimate"), estimate}};
    if (day)
        object.insert(QStringLiteral("day"), day->toString(Qt::ISODate));
    // Tests that a value is present, not that it is nonzero: minute 0 is midnight and is written.
    if (minute)
        object.insert(QStringLiteral("minute"), *minute);
    if (spokenHour)
        object.insert(QStringLiteral("spokenHour"), true);
    if (afterPrevious)
        object.insert(QStringLiteral("afterPrevious"), true);
    if (timeUnclear)
        object.insert(QStringLiteral("timeUnclear"), true);
    if (until)
        object.insert(QStringLiteral("until"), *until);
    if (part != DayPart::None)
        object.insert(QStringLiteral("part"), partName(part));
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above a
    // present-day time in milliseconds.
    if (plannedStart)
        object.insert(QStringLiteral("plannedStart"), double(*plannedStart));
    return object;
}

Item Item::fromJson(const QJsonObject &object)
{
    Item item;
    item.title = object.value(QStringLiteral("title")).toString();
    item.group = object.value(QStringLiteral("group")).toString();
    item.type = object.value(QStringLiteral("type")).toString(QStringLiteral("standard"));
    // Proposals stored before the limits held may carry any estimate.
    item.estimate =
        std::clamp(object.value(QStringLiteral("estimate")).toInt(30), kShortestTask, kLongestTask);
    const QDate day =
        QDate::fromString(object.value(QStringLiteral("day")).toString(), Qt::ISODate);
    // A missing or malformed day parses to an invalid date and leaves the field unset.
    if (day.isValid())
        item.day = day;
    // Without this check a missing key would read as 0 and put an item with no time at midnight.
    if (object.contains(QStringLiteral("minute")))
        item.minute = object.value(QStringLiteral("minute")).toInt();
    item.spokenHour = object.value(QStringLiteral("spokenHour")).toBool();
    item.afterPrevious = object.value(QStringLiteral("afterPrevious")).toBool();
    item.timeUnclear = object.value(QStringLiteral("timeUnclear")).toBool();
    if (object.contains(QStringLiteral("until")))
        item.until = object.value(QStringLiteral("until")).toInt();
    item.part = dayPartNamed(object.value(QStringLiteral("part")).toString());
    if (object.contains(QStringLiteral("plannedStart")))
        item.plannedStart = qint64(object.value(QStringLiteral("plannedStart")).toDouble());
    // A new Item starts out as changed; cleared here so that the stored slot still counts.
    item.changed = false;
    return item;
}

} // namespace orvalo::service::assistant
