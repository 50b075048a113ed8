/*
 * Reads typed values out of a JSON object and gathers messages about bad fields instead of
 * stopping at the first bad one. Readers pass through start(), directly or by way of text(), which
 * settles absent and null before the value is looked at. A reader that fails still returns
 * normally, so a caller reads its fields, merges any nested readers and then calls check(), which
 * throws if a message was gathered. Values should not be used before that.
 */
#include "service/wire/fields.h"

#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

#include <cmath>

namespace orvalo::service {

using wire::Reply;

Fields::Fields(const QJsonObject &object, const QString &prefix)
    : m_object(object), m_prefix(prefix)
{}

// Only messages use this name: prefix tasks[2] and key title give tasks[2].title, while lookups
// use the bare key.
QString Fields::name(const QString &key) const
{
    return m_prefix.isEmpty() ? key : m_prefix + QLatin1Char('.') + key;
}

// A null counts as present. The flags are independent: Required alone still rejects null, and
// Nullable alone still accepts absence. On false the reader returns at once, whether or not a
// problem was recorded.
bool Fields::start(const QString &key, int flags, bool *present)
{
    *present = m_object.contains(key);
    if (!*present) {
        if (flags & Required)
            fail(wire::text(Reply::FieldRequired).arg(name(key)));
        return false;
    }
    if (m_object.value(key).isNull()) {
        if (!(flags & Nullable))
            fail(wire::text(Reply::FieldNotNullable).arg(name(key)));
        return false;
    }
    return true;
}

Field<QString> Fields::text(const QString &key, int flags, int maxLength)
{
    Field<QString> field;
    if (!start(key, flags, &field.present))
        return field;
    const QJsonValue value = m_object.value(key);
    if (!value.isString()) {
        fail(wire::text(Reply::FieldNotText).arg(name(key)));
        return field;
    }
    const QString text = value.toString();
    // Trimming serves this test only; the value keeps its outer spaces.
    if ((flags & NotBlank) && text.trimmed().isEmpty()) {
        fail(wire::text(Reply::FieldBlank).arg(name(key)));
        return field;
    }
    // The size counts UTF-16 units, so an emoji usually takes two or more. A text of exactly
    // maxLength passes.
    if (text.size() > maxLength) {
        fail(wire::text(Reply::FieldTooLong).arg(name(key)).arg(maxLength));
        return field;
    }
    field.value = text;
    return field;
}

Field<QString> Fields::oneOf(const QString &key, const QStringList &allowed, int flags)
{
    Field<QString> field = text(key, flags, 100);
    // choice() turns the index in the list into an enum value, so an unlisted text must not get
    // through. `present` stays true after the reset, so isNull() is true as well; only the
    // recorded problem tells this from a null that was sent.
    if (field.value && !allowed.contains(*field.value)) {
        fail(wire::text(Reply::FieldNotOneOf).arg(name(key), allowed.join(QStringLiteral(", "))));
        field.value.reset();
    }
    return field;
}

Field<QString> Fields::timeOfDay(const QString &key, int flags)
{
    Field<QString> field = text(key, flags, 5);
    // If text() already failed there is no value, so the field gets one message and not two.
    if (field.value && !wire::isTimeOfDay(*field.value)) {
        fail(wire::text(Reply::FieldNotTimeOfDay).arg(name(key)));
        field.value.reset();
    }
    return field;
}

Field<QString> Fields::uuid(const QString &key, int flags)
{
    Field<QString> field = text(key, flags, 36);
    if (field.value && !wire::isUuid(*field.value)) {
        fail(wire::text(Reply::FieldNotUuid).arg(name(key)));
        field.value.reset();
    }
    // Lower case makes the same id compare equal however its letters were sent.
    if (field.value)
        field.value = field.value->toLower();
    return field;
}

Field<qint64> Fields::timestamp(const QString &key, int flags, const QTimeZone &zone)
{
    Field<qint64> field;
    const Field<QString> raw = text(key, flags, 64);
    field.present = raw.present;
    if (!raw.value)
        return field;
    field.value = wire::parseTimestamp(*raw.value, zone);
    if (!field.value)
        fail(wire::text(Reply::FieldNotTimestamp).arg(name(key)));
    return field;
}

Field<int> Fields::wholeNumber(const QString &key, int flags, int minimum, int maximum)
{
    Field<int> field;
    if (!start(key, flags, &field.present))
        return field;
    const QJsonValue value = m_object.value(key);
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number || number < minimum || number > maximum) {
        fail(wire::text(Reply::FieldNotWholeNumber).arg(name(key)).arg(minimum).arg(maximum));
        return field;
    }
    field.value = int(number);
    return field;
}

Field<bool> Fields::boolean(const QString &key, int flags)
{
    Field<bool> field;
    if (!start(key, flags, &field.present))
        return field;
    const QJsonValue value = m_object.value(key);
    if (!value.isBool()) {
        fail(wire::text(Reply::FieldNotBoolean).arg(name(key)));
        return field;
    }
    field.value = value.toBool();
    return field;
}

Field<QList<int>> Fields::daysOfWeek(const QString &key, int flags)
{
    Field<QList<int>> field;
    if (!start(key, flags, &field.present))
        return field;
    const QJsonValue value = m_object.value(key);
    QList<int> days;
    // The limit of 28 counts items as sent, before repeats are dropped. For a value that is not an
    // array, toArray() is empty and the loop does not run.
    bool valid = value.isArray() && value.toArray().size() <= 7 * 4;
    for (const QJsonValue &item : value.toArray()) {
        const double number = item.toDouble(-1);
        if (!item.isDouble() || std::floor(number) != number || number < 0 || number > 6) {
            valid = false;
            break;
        }
        // Repeats are dropped and the rest sorted below, so [5,1,5] becomes [1,5].
        if (!days.contains(int(number)))
            days.append(int(number));
    }
    if (!valid) {
        fail(wire::text(Reply::FieldNotWeekdays).arg(name(key)));
        return field;
    }
    std::sort(days.begin(), days.end());
    field.value = days;
    return field;
}

Field<QStringList> Fields::uuidList(const QString &key, int flags, int maxItems)
{
    Field<QStringList> field;
    if (!start(key, flags, &field.present))
        return field;
    const QJsonValue value = m_object.value(key);
    if (!value.isArray() || value.toArray().size() > maxItems) {
        fail(wire::text(Reply::FieldNotUuidList).arg(name(key)).arg(maxItems));
        return field;
    }
    QStringList ids;
    // The first bad item ends the reading with one message for the whole list. Order and repeats
    // are kept.
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString() || !wire::isUuid(item.toString())) {
            fail(wire::text(Reply::FieldNotOnlyUuids).arg(name(key)));
            return field;
        }
        ids.append(item.toString().toLower());
    }
    // This does not return: the empty list still becomes the value, and the recorded problem makes
    // check() throw.
    if ((flags & NonEmpty) && ids.isEmpty())
        fail(wire::text(Reply::FieldEmptyList).arg(name(key)));
    field.value = ids;
    return field;
}

Field<QJsonArray> Fields::objectList(const QString &key, int flags, int maxItems)
{
    Field<QJsonArray> field;
    if (!start(key, flags, &field.present))
        return field;
    const QJsonValue value = m_object.value(key);
    if (!value.isArray()) {
        fail(wire::text(Reply::FieldNotList).arg(name(key)));
        return field;
    }
    const QJsonArray array = value.toArray();
    if (array.size() > maxItems) {
        fail(wire::text(Reply::FieldTooManyItems).arg(name(key)).arg(maxItems));
        return field;
    }
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            fail(wire::text(Reply::FieldNotObject)
                     .arg(QStringLiteral("%1[%2]").arg(name(key)).arg(i)));
            return field;
        }
    }
    if ((flags & NonEmpty) && array.isEmpty())
        fail(wire::text(Reply::FieldEmptyList).arg(name(key)));
    field.value = array;
    return field;
}

// The new reader starts with no problems and shares none with this one, so they are lost unless
// merge() brings them back, as each() does.
Fields Fields::nested(const QJsonObject &object, const QString &prefix)
{
    return Fields(object, m_prefix.isEmpty() ? prefix : m_prefix + QLatin1Char('.') + prefix);
}

void Fields::check() const
{
    if (!m_issues.isEmpty())
        throw DomainError::invalid(m_issues);
}

} // namespace orvalo::service
