#pragma once

#include "service/google/calendarlink.h"
#include "service/google/consent.h"
#include "service/google/context.h"

#include <memory>

namespace orvalo::service::google {

// The service's Google link: sign-in and calendar, over one network thread.
class Google
{
public:
    // Nothing, and why in `error`, when the settings or the key do not hold.
    static std::unique_ptr<Google> create(const GoogleSettings &settings, DatabaseThreads &threads,
                                          SessionLifetimes lifetimes, std::function<qint64()> clock,
                                          QString *error);
    ~Google();

    Consent &consent() { return m_consent; }
    CalendarLink &calendar() { return m_calendar; }
    // The address the service listens on, once it does.
    void setServiceAddress(const QUrl &base) { m_context.setServiceAddress(base); }
    QUrl redirectUrl() const { return m_context.redirectUrl(); }

private:
    Google(const GoogleSettings &settings, const TokenVault &vault,
           const QList<QSslCertificate> &trusted, DatabaseThreads &threads,
           SessionLifetimes lifetimes, std::function<qint64()> clock);

    GoogleContext m_context;
    Consent m_consent;
    CalendarLink m_calendar;
};

} // namespace orvalo::service::google
