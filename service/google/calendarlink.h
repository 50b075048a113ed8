#pragma once

#include "service/google/context.h"
#include "service/google/eventcache.h"
#include "service/google/outcome.h"
#include "service/google/wording.h"
#include "service/storage/googlestore.h"
#include "service/wire/fields.h"
#include "service/wire/googlerecords.h"

#include <QHash>
#include <QTimeZone>

namespace orvalo::service::google {

// [from, to) in milliseconds since the epoch.
struct EventRange
{
    qint64 from = 0;
    qint64 to = 0;
};
// The range of an events request: both ends as sent (a text without an offset is a
// time of `zone`), a week from the one given when only one is, this week's next
// seven days when neither. Throws 400 for texts that are no times, a range that
// ends before it starts, or one longer than 92 days.
EventRange readRange(const std::optional<QString> &startDate, const std::optional<QString> &endDate,
                     const QTimeZone &zone, qint64 now);
// The "calendarIds" of a selection: texts, each once, in the order sent.
QStringList readCalendarSelection(Fields &fields);

// A user's link to a Google Calendar once consent is given (Consent): the link's
// state, the events of a range for the chosen calendars (all when none is chosen),
// the list to choose from, and the end of the link. Google is asked from the
// network thread; a grant Google no longer honours turns the link off, which the
// app hears as 403 GOOGLE_REAUTH_REQUIRED.
class CalendarLink
{
public:
    explicit CalendarLink(GoogleContext &context);

    wire::LinkStatus status(Database &db, const QString &userId);
    // The answer kept for this range, if there is one; otherwise nothing now and
    // the answer in `done` later.
    std::optional<QByteArray> events(Database &db, const QString &userId, EventRange range,
                                     const QTimeZone &zone, Done<QByteArray> done);
    void calendars(Database &db, const QString &userId, Done<QList<wire::CalendarEntry>> done);
    // Throws 409 without a link.
    QStringList select(Database &db, const QString &userId, const QStringList &calendarIds);
    QStringList selected(Database &db, const QString &userId);
    // Revokes the grant at Google and forgets the link; `done` once Google has been told
    // (or could not be: the link is gone either way).
    void disconnect(Database &db, const QString &userId, Done<bool> done);

private:
    struct Usable
    {
        googlestore::LinkRow link;
        QByteArray refreshToken;
    };
    // The user's working link with its refresh token; throws 403 reauth otherwise.
    Usable usable(Database &db, const QString &userId) const;
    EventCache::Key keyOf(const googlestore::LinkRow &link, EventRange range,
                          const QTimeZone &zone) const;

    QCoro::Task<void> fetchEvents(Usable link, EventRange range, QTimeZone zone,
                                  EventCache::Key key, Done<QByteArray> done);
    QCoro::Task<void> fetchCalendars(Usable link, Done<QList<wire::CalendarEntry>> done);
    QCoro::Task<void> revokeGrant(QString linkId, QByteArray refreshToken, Done<bool> done);
    // An access token for the link: the one kept while it lasts (unless `renew`),
    // else a new one from the refresh token. A grant that is gone turns the link off.
    QCoro::Task<Got<QByteArray>> accessToken(Usable link, bool renew, QDeadlineTimer deadline);
    // The failure to answer for `trouble`; turns the link off when Google no longer
    // lets us in.
    QCoro::Task<Reply> failureFor(Usable link, Trouble trouble);

    GoogleContext &m_context;
    EventCache m_events;
    struct KeptToken
    {
        QByteArray token;
        qint64 until = 0;
    };
    // By link: touched on the network thread only.
    QHash<QString, KeptToken> m_tokens;
};

} // namespace orvalo::service::google
