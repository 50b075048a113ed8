/*
 * Declares the logging categories that the service's sources share for their messages.
 */
#pragma once

#include <QLoggingCategory>

namespace orvalo::service {
Q_DECLARE_LOGGING_CATEGORY(lcService)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
} // namespace orvalo::service
