#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace orvalo::service::assistant {

// The most items one proposal holds: as many as one approval may send back.
inline constexpr int kMaxItems = 100;

// The durations a task may have: the quick task's 5 minutes up to half a day. A
// duration said outside them is not used, and the reply says so.
inline constexpr int kShortestTask = 5;
inline constexpr int kLongestTask = 12 * 60;

// A number the user said that Mavi could not use, kept as they said it for the reply.
struct Unread
{
    enum class Kind {
        Time,          // no time of day ("às 25:99", "às trinta e nove")
        Duration,      // none, or longer than a task ("0 minutos", "300 horas")
        ShortDuration, // shorter than a task ("2 minutos"): it takes the shortest
        Day,           // no day of the calendar ("dia 45")
    };
    Kind kind;
    QString said;
};

// A part of the day a task is wanted in: each a range for its start.
enum class DayPart { None, Morning, Afternoon, Evening, Early, LateAfternoon, AfterLunch };

// "morning", "afternoon", "evening", "early", "late-afternoon" or "after-lunch" as
// stored, or the folded Portuguese "manha", "tarde" or "noite"; None for anything else.
DayPart dayPartNamed(const QString &name);

// One thing the user has to do, as understood from what they wrote.
struct Item
{
    QString title;
    QString group;
    QString type = QStringLiteral("standard");
    int estimate = 30;
    std::optional<QDate> day;
    // Minutes after local midnight; a time the user gave is never moved by planning.
    std::optional<int> minute;
    // The hour was spoken ("às 5") and may be meant in the afternoon; planning settles it
    // against the user's day.
    bool spokenHour = false;
    DayPart part = DayPart::None;
    // Due by this minute of its day ("até as 18h"): it has to end by then.
    std::optional<int> until;
    // Said to come after the item before it ("depois"): planned once that one is over.
    bool afterPrevious = false;
    // The slot a previous proposal gave it (UTC ms), kept while it still fits.
    std::optional<qint64> plannedStart;
    // Changed by the current turn, so its old slot no longer counts.
    bool changed = true;
    // A time was said that makes no time of day: rather than a slot the user did not ask
    // for, it has none until they give one.
    bool timeUnclear = false;
    // What this turn could not use of what was said about it; never stored.
    QList<Unread> unread;

    QJsonObject toJson() const;
    static Item fromJson(const QJsonObject &object);
};

} // namespace orvalo::service::assistant
