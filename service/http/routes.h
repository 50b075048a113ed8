#pragma once

#include "service/http/router.h"

#include <functional>
#include <memory>

namespace orvalo::service {

class Database;
class TokenService;
class RateLimiter;
namespace assistant {
class Transcriber;
}

// What every route group works with; all of it lives on the server's thread.
struct ServiceContext
{
    Database &db;
    TokenService &tokens;
    RateLimiter &loginByEmail;
    RateLimiter &loginByAddress;
    // The assistant's "now".
    std::function<qint64()> clock;
    // None when voice notes are off.
    std::shared_ptr<assistant::Transcriber> transcriber;
    qint64 maxAudioBytes = 0;
};

// One group of routes per file, so later areas plug in without touching the others.
void registerUserRoutes(Router &router, ServiceContext &context);
void registerRoutineRoutes(Router &router, ServiceContext &context);
void registerTaskRoutes(Router &router, ServiceContext &context);
void registerScheduleRoutes(Router &router, ServiceContext &context);
void registerCategoryRoutes(Router &router, ServiceContext &context);
void registerGoogleRoutes(Router &router, ServiceContext &context);
void registerAssistantRoutes(Router &router, ServiceContext &context);

inline void registerAllRoutes(Router &router, ServiceContext &context)
{
    registerUserRoutes(router, context);
    registerRoutineRoutes(router, context);
    registerTaskRoutes(router, context);
    registerScheduleRoutes(router, context);
    registerCategoryRoutes(router, context);
    registerGoogleRoutes(router, context);
    registerAssistantRoutes(router, context);
}

} // namespace orvalo::service
