#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <optional>
#include <type_traits>

namespace orvalo::service {

// A field as sent: absent, null, or a value. PATCH bodies need all three.
template <typename T> struct Field
{
    bool present = false;
    std::optional<T> value;

    bool isNull() const { return present && !value; }
    const T &operator*() const { return *value; }
    T valueOr(const T &fallback) const { return value ? *value : fallback; }
};

// Reads and checks a JSON body, collecting every problem so that one 400
// answer lists them all (`message` as a list of texts).
class Fields
{
public:
    // NonEmpty: a list with at least one item.
    enum Flag { Optional = 0, Required = 1, Nullable = 2, NotBlank = 4, NonEmpty = 8 };

    explicit Fields(const QJsonObject &object, const QString &prefix = {});

    bool has(const QString &key) const { return m_object.contains(key); }
    const QJsonObject &object() const { return m_object; }

    Field<QString> text(const QString &key, int flags, int maxLength = 2000);
    Field<QString> oneOf(const QString &key, const QStringList &allowed, int flags);
    // One of `names`, read as the value of `Enum` at its index.
    template <typename Enum>
    Field<Enum> choice(const QString &key, const QStringList &names, int flags)
    {
        const Field<QString> name = oneOf(key, names, flags);
        Field<Enum> field;
        field.present = name.present;
        if (name.value)
            field.value = Enum(names.indexOf(*name.value));
        return field;
    }
    Field<QString> timeOfDay(const QString &key, int flags);
    Field<QString> uuid(const QString &key, int flags);
    Field<qint64> timestamp(const QString &key, int flags, const QTimeZone &zone);
    Field<int> wholeNumber(const QString &key, int flags, int minimum, int maximum);
    Field<bool> boolean(const QString &key, int flags);
    Field<QList<int>> daysOfWeek(const QString &key, int flags);
    Field<QStringList> uuidList(const QString &key, int flags, int maxItems);
    Field<QJsonArray> objectList(const QString &key, int flags, int maxItems);
    // Each object of the list `key`, read by `read(Fields &item, qsizetype index)` under
    // its own prefix ("tasks[2].title"); the items' problems join this one's.
    template <typename Read> auto objects(const QString &key, int flags, int maxItems, Read read)
    {
        return each(objectList(key, flags, maxItems), key, read);
    }
    // The same over a list already read with objectList().
    template <typename Read> auto each(const Field<QJsonArray> &list, const QString &key, Read read)
    {
        QList<std::invoke_result_t<Read, Fields &, qsizetype>> items;
        const QJsonArray array = list.valueOr(QJsonArray());
        for (qsizetype i = 0; i < array.size(); ++i) {
            Fields item = nested(array.at(i).toObject(), QStringLiteral("%1[%2]").arg(key).arg(i));
            items.append(read(item, i));
            merge(item);
        }
        return items;
    }

    // Reads nested objects with their own prefix ("tasks[2].title").
    Fields nested(const QJsonObject &object, const QString &prefix);
    void merge(const Fields &other) { m_issues += other.m_issues; }

    void fail(const QString &issue) { m_issues.append(issue); }
    bool ok() const { return m_issues.isEmpty(); }
    // Throws a 400 listing every problem found so far.
    void check() const;

private:
    QString name(const QString &key) const;
    // Absent/null handling common to all readers; true when a value follows.
    bool start(const QString &key, int flags, bool *present);

    QJsonObject m_object;
    QString m_prefix;
    QStringList m_issues;
};

} // namespace orvalo::service
