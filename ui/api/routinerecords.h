#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::ui {

inline const QStringList kRoutineKinds = {QStringLiteral("preference"), QStringLiteral("blocked")};

// A recurring time window on given weekdays. "blocked" is a pause in which
// nothing is scheduled unless asked for.
struct Routine
{
    QString id;
    QString userId;
    QString name;
    std::optional<QString> startTime; // "HH:MM"
    std::optional<QString> endTime;
    QString kind;
    QList<int> daysOfWeek; // 0 Sunday to 6 Saturday; empty means every day
    QString createdAt;
    QString updatedAt;

    // Verified: throws ValidationError when the answer does not fit.
    static Routine fromJson(const QJsonValue &value, const QString &where = {});
};

// What a routine is created or updated with; all five fields always go.
struct RoutineFields
{
    QString name;
    std::optional<QString> startTime; // none: sent as null
    std::optional<QString> endTime;
    QString kind = QStringLiteral("blocked");
    QList<int> daysOfWeek;

    QJsonObject toJson() const;
};

struct GroupRoutineMapping
{
    QString id;
    QString userId;
    QString groupName;
    QString routineId;
    std::optional<Routine> routine;
    QString createdAt;
    QString updatedAt;

    static GroupRoutineMapping fromJson(const QJsonValue &value, const QString &where = {});
};

// Saves the day window and the pauses chosen in the onboarding; only the
// final call, with `markComplete`, completes it.
struct OnboardingRequest
{
    std::optional<QString> dayStartTime;
    std::optional<QString> dayEndTime;
    QList<RoutineFields> routines;
    bool skipped = false;
    bool markComplete = false;

    QJsonObject toJson() const;
};

} // namespace orvalo::ui
