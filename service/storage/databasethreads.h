#pragma once

#include <exception>
#include <functional>

namespace orvalo::service {

class Database;

// The threads that own the service's database connections, for work that starts
// somewhere without one: the network thread, once a backend has answered, hands
// what it has to store or read back here instead of opening a connection of its own.
class DatabaseThreads
{
public:
    // Writes go where the server runs its writes (on SQLite, the one writer that
    // commits them in groups).
    enum class Work { Reads, Writes };

    virtual ~DatabaseThreads() = default;
    // Runs `job` on one of the threads, with its connection. `done` follows on that
    // thread once what `job` wrote is durable, with nothing, or with what `job` threw
    // (or an "unavailable" error when the commit failed, and none of it happened).
    // Work posted while the threads stop is dropped: `done` never runs.
    virtual void post(Work work, std::function<void(Database &)> job,
                      std::function<void(std::exception_ptr failure)> done) = 0;
};

} // namespace orvalo::service
