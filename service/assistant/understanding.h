#pragma once

#include "service/assistant/item.h"

#include <QList>
#include <QStringList>

namespace orvalo::service::assistant {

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
        Unusable, // an edit said only numbers that make no time, duration or day
        Nothing,  // nothing to plan
    };
    Kind kind = Kind::Nothing;
    QList<Item> items;
    // Titles of the items the edit touched, or the words it could not match.
    QStringList touched;
    QStringList removed;
    // A day said with nothing to do in it ("amanhã").
    std::optional<QDate> day;
    // Items named beyond what one proposal holds, left out.
    qsizetype leftOut = 0;
};

Turn interpret(const QString &text, const QList<Item> &proposal, const QDate &today,
               const QStringList &categories);

} // namespace orvalo::service::assistant
