#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::ui {

bool isUuid(const QString &text);
bool isEmail(const QString &text);
// Two-digit hours and minutes joined by a colon, "07:00".
bool isTimeOfDay(const QString &text);

// Reads one JSON object into a record, collecting every issue; finish()
// throws ValidationError when the object does not fit. Keys the record does
// not name are never looked at, so they are dropped.
class RecordReader
{
public:
    // `where` prefixes issues, as in "user.email".
    explicit RecordReader(const QJsonValue &value, QString where = {});

    bool isObject() const { return m_isObject; }
    const QJsonObject &json() const { return m_object; }

    QString text(const char *key);
    std::optional<QString> optionalText(const char *key); // null or absent: none
    QString uuid(const char *key);
    QString email(const char *key);
    QString timeOfDay(const char *key);
    std::optional<QString> optionalTimeOfDay(const char *key);
    double number(const char *key);
    std::optional<double> optionalNumber(const char *key);
    int wholeNumber(const char *key);
    std::optional<int> optionalWholeNumber(const char *key); // null or absent: none
    bool boolean(const char *key);
    bool booleanOr(const char *key, bool fallback); // absent or null: fallback
    QString oneOf(const char *key, const QStringList &allowed);
    QJsonObject object(const char *key);
    std::optional<QJsonObject> optionalObject(const char *key);
    QJsonArray array(const char *key);

    void addIssue(const QString &issue);
    QStringList issues() const { return m_issues; }
    bool ok() const { return m_issues.isEmpty(); }
    // Throws ValidationError when any issue was found.
    void finish() const;

    QString path(const char *key) const;

private:
    std::optional<QJsonValue> field(const char *key, bool required);

    QJsonObject m_object;
    QString m_where;
    bool m_isObject = false;
    QStringList m_issues;
};

} // namespace orvalo::ui
