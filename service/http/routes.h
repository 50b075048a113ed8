#pragma once

#include "router.h"

namespace orvalo::service {

class Database;
class TokenService;
class RateLimiter;
struct ServiceOptions;

// What every route group works with; all of it lives on the server's thread.
struct ServiceContext
{
    Database &db;
    const ServiceOptions &options;
    TokenService &tokens;
    RateLimiter &loginByEmail;
    RateLimiter &loginByAddress;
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
