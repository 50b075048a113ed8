#pragma once

#include "service/assistant/clause.h"
#include "service/assistant/item.h"

#include <QDate>
#include <optional>

namespace orvalo::service::assistant {

// What a clause says about when: the day, the time of day (and until when), how
// long, and the part of the day.
struct When
{
    std::optional<QDate> day;
    std::optional<int> minute;
    std::optional<int> endMinute;
    // "às 5": a spoken hour, which may be the afternoon's.
    bool spokenHour = false;
    std::optional<int> minutes;
    // "até as 18h": the minute of the day it has to be done by.
    std::optional<int> until;
    DayPart part = DayPart::None;
    // Where in the clause the day and the part of the day were said; -1 when not.
    qsizetype dayAt = -1;
    qsizetype partAt = -1;
    // Numbers said that make no time, duration or day; `any` does not count them.
    QList<Unread> unread;
    bool any() const { return day || minute || minutes || until || part != DayPart::None; }
};

// Each reader looks for its kind of phrase in what the clause has not understood
// yet, consumes the first one it finds and notes it in `when`; what no reader takes
// is left for the title. A new kind of phrase is a new reader of this shape.
using PhraseReader = void (*)(Clause &clause, const QDate &today, When &when);

// Notes what `match` found in the clause as a number that cannot be used, as the user
// said it. The phrase stays understood, so that it never reaches the title.
void noteUnread(When &when, Unread::Kind kind, const Clause &clause,
                const QRegularExpressionMatch &match);
void noteUnread(When &when, Unread::Kind kind, const Clause &clause, qsizetype start,
                qsizetype length);
// Sets how long, said by the phrase at `start`, when it is a task's length: a shorter one
// takes the shortest, one of none or longer than a task is noted instead.
void setMinutes(When &when, int minutes, const Clause &clause, qsizetype start, qsizetype length);

// "às 10h", "10:30", "10hrs", "6h30", "das 14h às 16h", "ao meio-dia e meia", "às 3 e
// meia da tarde", "às 5"; and "até as 18h", "antes do meio-dia", by when it is due.
void readTime(Clause &clause, const QDate &today, When &when);
// "amanhã", "na sexta", "dia 20", "22/12", "semana que vem"; not "a roupa de amanhã",
// where the day names the thing.
void readDay(Clause &clause, const QDate &today, When &when);
// "por meia hora", "1h30", "uma hora e meia", "uns 20 min", "pelo menos duas horas".
void readDuration(Clause &clause, const QDate &today, When &when);
// "de manhã", "à tarde", "à noite", "cedo", "fim da tarde", "depois do almoço".
void readDayPart(Clause &clause, const QDate &today, When &when);

// All the readers, in the order that keeps their phrases apart ("às 10h" is a time
// before it could be a duration); a time of day outranks a part of the day.
When readWhen(Clause &clause, const QDate &today);

} // namespace orvalo::service::assistant
