#include "service/serviceoptions.h"

namespace orvalo::service {

std::optional<PoolSizes> poolSizes(const ServiceOptions &options, bool sqlite, QString *error)
{
    auto refuse = [&](const QString &why) -> std::optional<PoolSizes> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    PoolSizes sizes;
    sizes.writer = sqlite ? 1 : 0;
    const int connections = options.databaseConnections;
    // A request reader and a password hasher at least, and SQLite's writer.
    const int least = 2 + sizes.writer;
    if (connections < least || connections > kMaxDatabaseConnections)
        return refuse(QStringLiteral("database connections must be between %1 and %2 on %3 "
                                     "(a request thread, a password-hashing thread%4), not %5")
                          .arg(least)
                          .arg(kMaxDatabaseConnections)
                          .arg(sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"),
                               sqlite ? QStringLiteral(" and the writer") : QString())
                          .arg(connections));
    if (options.workerThreads < 0 || options.hashingThreads < 0)
        return refuse(QStringLiteral(
            "the numbers of request and password-hashing threads cannot be negative"));
    const int free = connections - sizes.writer;
    sizes.hashing = options.hashingThreads > 0 ? options.hashingThreads : free >= 4 ? 2 : 1;
    sizes.general = options.workerThreads > 0 ? options.workerThreads : free - sizes.hashing;
    if (sizes.general < 1 || sizes.connections() > connections)
        return refuse(QStringLiteral("%1 request and %2 password-hashing threads%3 need %4 "
                                     "database connections, more than the %5 allowed")
                          .arg(std::max(1, sizes.general))
                          .arg(sizes.hashing)
                          .arg(sqlite ? QStringLiteral(" and the writer") : QString())
                          .arg(std::max(1, sizes.general) + sizes.hashing + sizes.writer)
                          .arg(connections));
    return sizes;
}

} // namespace orvalo::service
