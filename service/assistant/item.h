#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace orvalo::service::assistant {

enum class DayPart { None, Morning, Afternoon, Evening };

// "morning", "afternoon" or "evening" as stored, or the folded Portuguese "manha",
// "tarde" or "noite"; None for anything else.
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
    DayPart part = DayPart::None;
    // The slot a previous proposal gave it (UTC ms), kept while it still fits.
    std::optional<qint64> plannedStart;
    // Changed by the current turn, so its old slot no longer counts.
    bool changed = true;

    QJsonObject toJson() const;
    static Item fromJson(const QJsonObject &object);
};

} // namespace orvalo::service::assistant
