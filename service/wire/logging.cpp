/*
 * Defines the three logging categories; debug messages stay off unless logging rules enable them.
 */
#include "service/wire/logging.h"

namespace orvalo::service {
Q_LOGGING_CATEGORY(lcService, "orvalo.service", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "orvalo.service.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAuth, "orvalo.service.auth", QtInfoMsg)
} // namespace orvalo::service
