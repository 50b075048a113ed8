/*
 * Converts routines, group mappings and onboarding input between JSON and records. Each fromJson
 * puts one RecordReader over the object, lets the field readers file their issues there, and calls
 * finish() last, so a single ValidationError carries the issues of the whole object and no
 * half-read record is returned. The toJson side builds request bodies without checking them. The
 * onboarding body reuses the routine JSON that create and update send.
 */
#include "routinerecords.h"

#include "apierror.h"
#include "recordreader.h"
#include "servicesupport.h"

#include <QJsonArray>
#include <cmath>

namespace orvalo::ui {
namespace {

// A missing key gives an empty list and no issue. Bad elements are skipped but filed, so [1, 7]
// returns {1} with an issue at position 1, and the caller's finish() then refuses the record.
QList<int> readDaysOfWeek(RecordReader &reader)
{
    QList<int> days;
    const QJsonArray array = readArrayOrAbsent(reader, "daysOfWeek");
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue day = array.at(i);
        const double number = day.toDouble(-1);
        if (!day.isDouble() || std::trunc(number) != number || number < 0 || number > 6) {
            reader.addIssue(QStringLiteral("%1.%2: Expected a whole number from 0 to 6")
                                .arg(reader.path("daysOfWeek"))
                                .arg(i));
            continue;
        }
        days.append(int(number));
    }
    return days;
}

QJsonValue nullable(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

Routine Routine::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    Routine routine;
    routine.id = reader.uuid("id");
    routine.userId = reader.uuid("userId");
    routine.name = reader.text("name");
    routine.startTime = reader.optionalTimeOfDay("startTime");
    routine.endTime = reader.optionalTimeOfDay("endTime");
    routine.kind = reader.oneOf("kind", kRoutineKinds);
    routine.daysOfWeek = readDaysOfWeek(reader);
    routine.createdAt = readTimestamp(reader, "createdAt");
    routine.updatedAt = readTimestamp(reader, "updatedAt");
    reader.finish();
    return routine;
}

QJsonObject RoutineFields::toJson() const
{
    QJsonArray days;
    for (int day : daysOfWeek)
        days.append(day);
    return {{QStringLiteral("name"), name},
            {QStringLiteral("startTime"), nullable(startTime)},
            {QStringLiteral("endTime"), nullable(endTime)},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("daysOfWeek"), days}};
}

GroupRoutineMapping GroupRoutineMapping::fromJson(const QJsonValue &value, const QString &where)
{
    RecordReader reader(value, where);
    GroupRoutineMapping mapping;
    mapping.id = reader.uuid("id");
    mapping.userId = reader.uuid("userId");
    mapping.groupName = reader.text("groupName");
    mapping.routineId = reader.uuid("routineId");
    // readObjectOrAbsent returns a filled optional even when the value was not an object, so only
    // the issue count shows that it is unusable. Without this check one wrong type would also be
    // parsed as a routine and add issues for its fields.
    const auto before = reader.issues().size();
    const auto routine = readObjectOrAbsent(reader, "routine");
    if (routine && reader.issues().size() == before)
        mapping.routine =
            readNested<Routine>(reader, *routine, reader.path("routine"), &Routine::fromJson);
    mapping.createdAt = readTimestamp(reader, "createdAt");
    mapping.updatedAt = readTimestamp(reader, "updatedAt");
    reader.finish();
    return mapping;
}

QJsonObject OnboardingRequest::toJson() const
{
    QJsonArray pauses;
    for (const RoutineFields &routine : routines)
        pauses.append(routine.toJson());
    QJsonObject json{{QStringLiteral("routines"), pauses},
                     {QStringLiteral("skipped"), skipped},
                     {QStringLiteral("markComplete"), markComplete}};
    // An unset window time leaves its key out of the body, unlike a routine's unset times, which
    // go as null.
    if (dayStartTime)
        json.insert(QStringLiteral("dayStartTime"), *dayStartTime);
    if (dayEndTime)
        json.insert(QStringLiteral("dayEndTime"), *dayEndTime);
    return json;
}

} // namespace orvalo::ui
