/*
 * Answers a linked user's requests for events and calendars, and ends or changes the link. A
 * request starts on the caller's database handle, where the link row is read and its refresh token
 * opened; copies of both then go to a coroutine started through the context's outgoing side, which
 * asks Google and reports through `done`. The coroutines share a hash of access tokens by link,
 * while finished event answers go to a cache that is asked before a fetch starts. When Google
 * refuses a kept access token it is renewed once, and a lost grant is written to the store, so
 * later requests ask for a new consent.
 */
#include "service/google/calendarlink.h"

#include "service/auth/tokens.h"
#include "service/google/consent.h"
#include "service/google/wording.h"
#include "service/storage/database.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"

#include <algorithm>

namespace orvalo::service::google {

using Work = DatabaseThreads::Work;

namespace {

// The product 86 400 000 still fits an int, but 92 of them do not fit 32 bits, so what is built on
// it has to stay qint64.
constexpr qint64 kDayMs = 24 * 3600 * 1000;
constexpr qint64 kMaxRangeMs = 92 * kDayMs;
// Counted on the list as sent, before repeated ids are dropped.
constexpr int kMaxSelection = 250;
constexpr int kMaxCalendarIdLength = 1024;
// A kept access token is renewed this long before Google would refuse it.
constexpr qint64 kTokenMarginMs = 60 * 1000;

// Part of each event's id in the answer: the same calendar gives the same 12 characters each time,
// so event ids stay the same from one fetch to the next.
QString calendarKey(const QString &calendarId)
{
    return TokenService::hashToken(calendarId.toUtf8()).left(12);
}

} // namespace

// Works in two steps: both texts are read first, then a missing end is filled in from the other or
// from `now`. The limits are checked last, on the finished range.
EventRange readRange(const std::optional<QString> &startDate, const std::optional<QString> &endDate,
                     const QTimeZone &zone, qint64 now)
{
    // Collected rather than thrown at once, so that two bad dates are reported in one answer.
    QStringList problems;
    // Nothing comes back both for a date not sent and for one that cannot be read; only `problems`
    // tells the two apart.
    auto read = [&](const std::optional<QString> &text, const char *name) -> std::optional<qint64> {
        if (!text)
            return std::nullopt;
        const std::optional<qint64> time = wire::parseTimestamp(*text, zone);
        if (!time)
            problems << QString::fromLatin1(name) + QStringLiteral(" deve ser uma data ISO 8601");
        return time;
    };
    const std::optional<qint64> start = read(startDate, "startDate");
    const std::optional<qint64> end = read(endDate, "endDate");
    // Has to come before the defaults below: an unreadable end would otherwise pass for one not
    // sent and be replaced without a word.
    if (!problems.isEmpty())
        throw DomainError::invalid(problems);
    EventRange range;
    // With only an end of 10 March 00:00 UTC the range starts on 3 March 00:00 UTC; with only a
    // start of 10 March it ends on 17 March; with neither it runs from `now` for seven days.
    range.from = start ? *start : end ? *end - 7 * kDayMs : now;
    range.to = end ? *end : range.from + 7 * kDayMs;
    // A filled-in end lies seven days from the other, so this concerns two ends that were both
    // sent. Equal ends are refused too, as the range would be empty.
    if (range.to <= range.from)
        throw error(Reply::RangeBackwards);
    // Exactly 92 times 24 hours still passes; one millisecond more does not.
    if (range.to - range.from > kMaxRangeMs)
        throw error(Reply::RangeTooLong);
    return range;
}

// Faults are noted in `fields`, and the list then comes back empty or without the bad entries. An
// empty result alone therefore does not show a fault: an empty list sent on purpose is valid and
// makes fetchEvents take all calendars.
QStringList readCalendarSelection(Fields &fields)
{
    // A missing key reads as an undefined value, which is no array either, so leaving the field
    // out is refused just like null.
    const QJsonValue value = fields.object().value(QStringLiteral("calendarIds"));
    if (!value.isArray()) {
        fields.fail(QStringLiteral("calendarIds deve ser uma lista de textos"));
        return {};
    }
    const QJsonArray list = value.toArray();
    if (list.size() > kMaxSelection) {
        fields.fail(QStringLiteral("calendarIds pode ter no máximo %1 agendas").arg(kMaxSelection));
        return {};
    }
    QStringList ids;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString id = list.at(i).toString();
        // Blankness is judged on the trimmed text, but the id is kept exactly as sent. The length
        // counts UTF-16 units: 1024 passes, 1025 does not.
        if (!list.at(i).isString() || id.trimmed().isEmpty() || id.size() > kMaxCalendarIdLength) {
            fields.fail(QStringLiteral("calendarIds[%1] deve ser um texto de 1 a %2 caracteres")
                            .arg(i)
                            .arg(kMaxCalendarIdLength));
            // Goes on to the next entry, so that each bad one is named by its index, counted from
            // 0.
            continue;
        }
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// The seconds are widened before the multiplication, so a long keeping time does not overflow an
// int.
CalendarLink::CalendarLink(GoogleContext &context)
    : m_context(context), m_events(qint64(context.settings().eventsKeptSeconds) * 1000)
{}

// Looks at the stored row alone. A grant withdrawn at Google therefore still shows as linked until
// a fetch runs into it and marks the row.
wire::LinkStatus CalendarLink::status(Database &db, const QString &userId)
{
    const std::optional<googlestore::LinkRow> link = googlestore::linkOf(db, userId);
    if (!link || link->revokedAt)
        return {};
    return {true, link->email};
}

// The result is a snapshot: coroutines carry it by value, and a choice of calendars changed
// meanwhile does not reach a fetch already running.
CalendarLink::Usable CalendarLink::usable(Database &db, const QString &userId) const
{
    std::optional<googlestore::LinkRow> link = googlestore::linkOf(db, userId);
    if (!link || link->revokedAt)
        throw error(Reply::ReauthRequired);
    // The context must be built from the same user and link ids as when Consent sealed the token,
    // or the token does not open.
    const std::optional<QByteArray> refreshToken = m_context.vault().open(
        link->sealedRefreshToken, refreshTokenContext(link->userId, link->linkId));
    if (!refreshToken) {
        // Sealed under another key, or moved from another row: it opens nothing.
        qCWarning(lcService) << "the Google link of user" << userId
                             << "does not open with this service's key";
        throw error(Reply::ReauthRequired);
    }
    return {std::move(*link), *refreshToken};
}

// Holds what the answer depends on, so a new selection or a new link misses the old entries
// without any clearing. The zone counts because all-day dates are days of it. Order counts as
// well: "a, b" and "b, a" are two keys.
EventCache::Key CalendarLink::keyOf(const googlestore::LinkRow &link, EventRange range,
                                    const QTimeZone &zone) const
{
    return {link.userId, link.linkId, link.selectedCalendars.join(QLatin1Char('\n')),
            range.from,  range.to,    zone.id()};
}

std::optional<QByteArray> CalendarLink::events(Database &db, const QString &userId,
                                               EventRange range, const QTimeZone &zone,
                                               Done<QByteArray> done)
{
    // Comes before the cache lookup, so a link that has ended gets the reauth error even while an
    // answer for it is still kept.
    Usable link = usable(db, userId);
    const EventCache::Key key = keyOf(link.link, range, zone);
    if (std::optional<QByteArray> kept = m_events.find(key, m_context.now()))
        return kept;
    // The captures are copies because the fetch outlives this call. The task may be dropped: a
    // QCoro coroutine starts at once and runs to its end without its Task object.
    m_context.outgoing().run(
        [this, link, range, zone, key, done] { fetchEvents(link, range, zone, key, done); });
    return std::nullopt;
}

QCoro::Task<Got<QByteArray>> CalendarLink::accessToken(Usable link, bool renew,
                                                       QDeadlineTimer deadline)
{
    const qint64 now = m_context.now();
    const auto kept = m_tokens.constFind(link.link.linkId);
    // `renew` skips the kept token, which is needed after Google refused it before its noted end.
    if (!renew && kept != m_tokens.cend() && kept->until > now)
        co_return Got<QByteArray>{kept->token};
    const Got<TokenGrant> grant = co_await m_context.api().refresh(link.refreshToken, deadline);
    if (!grant.value) {
        // Without this a refused token could be handed out again by the next request that does not
        // ask for renewal.
        m_tokens.remove(link.link.linkId);
        // Only a grant Google calls gone is the user's to renew; anything else (our
        // client refused, Google confused) is not a reason to drop the link.
        co_return Got<QByteArray>::failed(
            grant.trouble == Trouble::InvalidGrant ? Trouble::InvalidGrant : Trouble::Unavailable);
    }
    // Tokens of links that ended are dropped as new ones come in.
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->until <= now ? m_tokens.erase(it) : std::next(it);
    // For 3600 seconds this gives 3 600 000 - 60 000 = 3 540 000 ms, or 59 minutes. At 60 seconds
    // or less it is 0: the token serves this request but is not reused. `now` was read before the
    // call to Google, so the waiting time counts against the lifetime.
    const qint64 lifetime =
        std::max<qint64>(0, grant.value->expiresInSeconds * 1000 - kTokenMarginMs);
    m_tokens.insert(link.link.linkId, {grant.value->accessToken, now + lifetime});
    co_return Got<QByteArray>{grant.value->accessToken};
}

QCoro::Task<Reply> CalendarLink::failureFor(Usable link, Trouble trouble)
{
    // The link stays on in both cases, so a later request can succeed without a new consent.
    if (trouble == Trouble::Unavailable || trouble == Trouble::NotFound)
        co_return Reply::GoogleUnavailable;
    // Revoked or expired at Google, or calendar access taken back: only a new consent
    // helps, and the link says so from now on.
    if (trouble == Trouble::InvalidGrant || trouble == Trouble::Refused) {
        const QString userId = link.link.userId;
        const QString linkId = link.link.linkId;
        const qint64 now = m_context.now();
        // The link id names the link this fetch worked with, as the user may have made another
        // since.
        auto marking =
            m_context.onDatabase<bool>(Work::Writes, [userId, linkId, now](Database &db) {
                googlestore::markLinkRevoked(db, userId, linkId, now);
                return true;
            });
        try {
            co_await marking;
            qCInfo(lcService) << "the Google link of user" << userId << "lost its grant";
        } catch (const std::exception &) {
            // The next request finds out again.
        }
        // Runs even when the write failed. The link then still looks usable, and a kept answer
        // would hide the lost grant from the user's next request.
        m_events.forget(userId);
    }
    co_return Reply::ReauthRequired;
}

// Gets a token, settles which calendars to ask, fetches their events in up to two rounds, then
// merges them into one sorted JSON answer that is kept and sent.
QCoro::Task<void> CalendarLink::fetchEvents(Usable link, EventRange range, QTimeZone zone,
                                            EventCache::Key key, Done<QByteArray> done)
{
    // One deadline covers all calls below, so a renewal and a second round only get the time that
    // is left.
    const QDeadlineTimer deadline = m_context.answerDeadline();
    Got<QByteArray> token = co_await accessToken(link, false, deadline);
    if (!token.value) {
        const Reply failure = co_await failureFor(link, token.trouble);
        done(Outcome<QByteArray>::failed(std::make_exception_ptr(error(failure))));
        co_return;
    }
    QStringList calendarIds = link.link.selectedCalendars;
    if (calendarIds.isEmpty()) {
        Got<QList<GoogleCalendar>> calendars =
            co_await m_context.api().calendars(*token.value, deadline);
        if (calendars.trouble == Trouble::Unauthorized) {
            // When the renewal fails, its trouble replaces Unauthorized, so that a grant Google
            // calls gone turns the link off in failureFor.
            token = co_await accessToken(link, true, deadline);
            if (token.value)
                calendars = co_await m_context.api().calendars(*token.value, deadline);
            else
                calendars.trouble = token.trouble;
        }
        if (!calendars.value) {
            const Reply failure = co_await failureFor(link, calendars.trouble);
            done(Outcome<QByteArray>::failed(std::make_exception_ptr(error(failure))));
            co_return;
        }
        for (const GoogleCalendar &calendar : std::as_const(*calendars.value))
            calendarIds.append(calendar.id);
    }

    // Every calendar at once; those refused for an old token once more with a new one.
    QList<std::optional<QList<GoogleEvent>>> found(calendarIds.size());
    // Say calendar A answers, B is not found and C is refused for an old token: the first round
    // fills A and B, B with an empty list, and the second asks for C alone. With no calendars
    // there is nothing to fetch and the loop ends at once.
    for (int round = 0; round < 2; ++round) {
        std::vector<QCoro::Task<Got<QList<GoogleEvent>>>> fetching;
        std::vector<qsizetype> which;
        for (qsizetype i = 0; i < calendarIds.size(); ++i) {
            if (found[i])
                continue;
            // The request starts as its task is made, so the calendars are fetched side by side;
            // the awaits below only collect the results.
            fetching.push_back(m_context.api().events(*token.value, calendarIds[i], range.from,
                                                      range.to, zone, deadline));
            // Leads from a place in `fetching` back to the calendar: when only index 2 is left for
            // the second round, fetching[0] fills found[2].
            which.push_back(i);
        }
        bool stale = false;
        std::optional<Trouble> failed;
        for (std::size_t n = 0; n < fetching.size(); ++n) {
            Got<QList<GoogleEvent>> events = co_await fetching[n];
            if (events.value)
                found[which[n]] = std::move(events.value);
            // A calendar removed or no longer shared with the user shows nothing.
            else if (events.trouble == Trouble::NotFound || events.trouble == Trouble::Refused)
                found[which[n]] = QList<GoogleEvent>();
            else if (events.trouble == Trouble::Unauthorized)
                stale = true;
            else
                failed = events.trouble;
        }
        // Checked before `stale`, as a renewal would not help here. One calendar that Google could
        // not answer for fails the whole request, so no partial list is kept as the answer.
        if (failed) {
            const Reply failure = co_await failureFor(link, *failed);
            done(Outcome<QByteArray>::failed(std::make_exception_ptr(error(failure))));
            co_return;
        }
        if (!stale)
            break;
        // A token just made and refused all the same: Google no longer lets us in.
        token = Got<QByteArray>::failed(Trouble::Refused);
        // Only the first round may renew. In the second the Refused set above stands, and
        // failureFor turns the link off.
        if (round == 0)
            token = co_await accessToken(link, true, deadline);
        if (!token.value) {
            const Reply failure = co_await failureFor(link, token.trouble);
            done(Outcome<QByteArray>::failed(std::make_exception_ptr(error(failure))));
            co_return;
        }
    }

    // The loop is left by its break only when each calendar has its list, so `found` is complete
    // here.
    QList<wire::CalendarEvent> events;
    for (qsizetype i = 0; i < calendarIds.size(); ++i) {
        // Keeps the same event id apart when it turns up in two calendars.
        const QString prefix =
            QStringLiteral("google-") + calendarKey(calendarIds[i]) + QLatin1Char('-');
        for (const GoogleEvent &event : found[i].value_or(QList<GoogleEvent>())) {
            events.append({prefix + event.id, event.title.isEmpty() ? untitledEvent() : event.title,
                           event.start, event.end, event.allDay, calendarIds[i]});
        }
    }
    // Of two events starting at 9:00 the one ending at 9:30 precedes the one ending at 10:00. Full
    // ties keep the order of the calendars, then Google's.
    std::stable_sort(events.begin(), events.end(),
                     [](const wire::CalendarEvent &a, const wire::CalendarEvent &b) {
                         return a.start != b.start ? a.start < b.start : a.end < b.end;
                     });
    QByteArray answer = wire::eventsJson(events);
    // Has to precede the move below, which empties `answer`. A fetch that ends after the link was
    // removed stores under the old link id, which the key of a newer link does not match.
    m_events.put(key, answer, m_context.now());
    done(Outcome<QByteArray>::of(std::move(answer)));
}

// Without a working link this throws to the caller and leaves `done` uncalled; later failures
// arrive through `done`. The list is not cached, so each call asks Google.
void CalendarLink::calendars(Database &db, const QString &userId,
                             Done<QList<wire::CalendarEntry>> done)
{
    Usable link = usable(db, userId);
    m_context.outgoing().run([this, link, done] { fetchCalendars(link, done); });
}

QCoro::Task<void> CalendarLink::fetchCalendars(Usable link, Done<QList<wire::CalendarEntry>> done)
{
    const QDeadlineTimer deadline = m_context.answerDeadline();
    Got<QByteArray> token = co_await accessToken(link, false, deadline);
    // Starts out as the token's failure, so a missing token and a failed list share the handling
    // below.
    Got<QList<GoogleCalendar>> calendars = Got<QList<GoogleCalendar>>::failed(token.trouble);
    if (token.value)
        calendars = co_await m_context.api().calendars(*token.value, deadline);
    if (calendars.trouble == Trouble::Unauthorized) {
        token = co_await accessToken(link, true, deadline);
        calendars = Got<QList<GoogleCalendar>>::failed(token.trouble);
        if (token.value)
            calendars = co_await m_context.api().calendars(*token.value, deadline);
    }
    if (!calendars.value) {
        // Still refused with a token made a moment ago: as Refused it makes failureFor mark the
        // link, which Unauthorized would not.
        if (calendars.trouble == Trouble::Unauthorized)
            calendars.trouble = Trouble::Refused;
        const Reply failure = co_await failureFor(link, calendars.trouble);
        done(Outcome<QList<wire::CalendarEntry>>::failed(std::make_exception_ptr(error(failure))));
        co_return;
    }
    QList<wire::CalendarEntry> entries;
    // The chosen flag comes from the stored selection. With nothing chosen no entry carries it,
    // although events are then taken from all calendars.
    for (const GoogleCalendar &calendar : std::as_const(*calendars.value)) {
        entries.append({calendar.id, calendar.name, calendar.description, calendar.primary,
                        link.link.selectedCalendars.contains(calendar.id), calendar.color});
    }
    // The main calendar first, the others as Google lists them.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const wire::CalendarEntry &entry) { return entry.primary; });
    done(Outcome<QList<wire::CalendarEntry>>::of(std::move(entries)));
}

// The ids are not checked against Google; one it does not know simply adds no events. Kept answers
// need no clearing, as the selection is part of their key.
QStringList CalendarLink::select(Database &db, const QString &userId,
                                 const QStringList &calendarIds)
{
    if (!googlestore::setSelectedCalendars(db, userId, calendarIds, m_context.now()))
        throw error(Reply::NotConnected);
    return calendarIds;
}

// Unlike status(), this does not look at whether the link was revoked, so the choice can still be
// read then. No link and no choice both give an empty list.
QStringList CalendarLink::selected(Database &db, const QString &userId)
{
    const std::optional<googlestore::LinkRow> link = googlestore::linkOf(db, userId);
    return link ? link->selectedCalendars : QStringList();
}

void CalendarLink::disconnect(Database &db, const QString &userId, Done<bool> done)
{
    // The removed row is handed back because its sealed token is still needed to revoke the grant.
    const std::optional<googlestore::LinkRow> link = googlestore::removeLink(db, userId);
    m_events.forget(userId);
    if (!link) {
        done(Outcome<bool>::of(true));
        return;
    }
    qCInfo(lcService) << "the Google link of user" << userId << "was removed";
    const std::optional<QByteArray> refreshToken = m_context.vault().open(
        link->sealedRefreshToken, refreshTokenContext(link->userId, link->linkId));
    // Without the token there is nothing to send to Google, and the link is already gone.
    if (!refreshToken) {
        done(Outcome<bool>::of(true));
        return;
    }
    const QString linkId = link->linkId;
    const QByteArray token = *refreshToken;
    m_context.outgoing().run([this, linkId, token, done] { revokeGrant(linkId, token, done); });
}

QCoro::Task<void> CalendarLink::revokeGrant(QString linkId, QByteArray refreshToken,
                                            Done<bool> done)
{
    // Done here and not in disconnect(), because the hash belongs to the network thread.
    m_tokens.remove(linkId);
    const bool revoked =
        co_await m_context.api().revoke(std::move(refreshToken), m_context.answerDeadline());
    done(Outcome<bool>::of(revoked));
}

} // namespace orvalo::service::google
