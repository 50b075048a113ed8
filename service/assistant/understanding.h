#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvalo::service::assistant {

enum class DayPart { None, Morning, Afternoon, Evening };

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

// Lower case without accents, one character for one, so positions match the original.
QString fold(const QString &text);

// Splits a brain dump into items. `categories` are the user's own category names.
QList<Item> understand(const QString &text, const QDate &today, const QStringList &categories);

// The category an item of this text belongs to: one of the user's when it fits.
QString chooseGroup(const QString &text, const QStringList &categories);

// How a message relates to the proposal being worked on.
struct Turn
{
    enum class Kind {
        New,      // items to plan (added to the proposal when there is one)
        Adjust,   // the user rejected the proposal and wants to change it
        Confirm,  // the user agrees with the proposal
        Edited,   // the proposal changed as asked
        NotFound, // an edit named something that is not in the proposal
        Nothing,  // nothing to plan
    };
    Kind kind = Kind::Nothing;
    QList<Item> items;
    // Titles of the items the edit touched, or the words it could not match.
    QStringList touched;
    QStringList removed;
};

Turn interpret(const QString &text, const QList<Item> &proposal, const QDate &today,
               const QStringList &categories);

} // namespace orvalo::service::assistant
