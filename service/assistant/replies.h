#pragma once

#include "service/assistant/draftplanner.h"
#include "service/assistant/understanding.h"

#include <QStringList>

namespace orvalo::service::assistant {

struct ReplyText
{
    QString content;
    QStringList suggestions;
};

// Mavi's answer to one turn, given where each item of the proposal landed.
ReplyText composeReply(const Turn &turn, const QList<Item> &items,
                       const QList<std::optional<planning::Interval>> &placements,
                       const PlanningContext &context, bool created);

// What Mavi says once the approved drafts are tasks: `count` of them, `timed` with a slot.
QString committedReply(const QString &firstTitle, qsizetype count, qsizetype timed);

// A short name for a conversation, from what its first message asked for.
QString conversationTitle(const QList<Item> &items, const QString &message);

// "hoje", "amanhã", "na sexta", "em 20/12".
QString dayPhrase(const QDate &day, const QDate &today);
// "10h", "10h30".
QString clockPhrase(int minuteOfDay);

} // namespace orvalo::service::assistant
