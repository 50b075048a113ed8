#pragma once

#include "service/http/router.h"
#include "service/wire/fields.h"

#include <functional>
#include <memory>

namespace orvalo::service {

class Database;
class RecordCache;
class TokenService;
class SignIn;
namespace assistant {
class Transcriber;
}
namespace google {
class Google;
}

// What every route group works with; each worker thread has its own.
struct ServiceContext
{
    Database &db;
    // Lists kept between changes; shared by every worker.
    RecordCache &records;
    TokenService &tokens;
    SignIn &signIn;
    // The assistant's "now".
    std::function<qint64()> clock;
    // None when voice notes are off.
    std::shared_ptr<assistant::Transcriber> transcriber;
    qint64 maxAudioBytes = 0;
    // None when this installation has no Google OAuth client; outlives the workers.
    google::Google *google = nullptr;
};

// Reads the JSON body with `read(fields, args...)`; one 400 lists every problem found.
template <typename Read, typename... Args>
auto readBody(const Request &request, Read read, Args &&...args)
{
    Fields fields(request.object());
    auto input = read(fields, std::forward<Args>(args)...);
    fields.check();
    return input;
}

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
