#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace orvalo::service::assistant {

// The most items one proposal holds: as many as one approval may send back.
inline constexpr int kMaxItems = 100;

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

    QJsonObject toJson() const;
    static Item fromJson(const QJsonObject &object);
};

} // namespace orvalo::service::assistant
