#pragma once

#include <QStringList>

namespace orvalo::service {

class Database;

struct Migration
{
    int version;
    const char *description;
    QStringList statements;
    // Where the two databases cannot share one text (triggers): run after `statements`.
    QStringList sqliteStatements = {};
    QStringList postgresStatements = {};
};

// Every migration ever shipped, in order; a shipped one is never edited, only followed.
const QList<Migration> &migrations();

// Applies the missing migrations, each in its own transaction. Throws on failure.
void migrate(Database &db);

int schemaVersion(Database &db);

} // namespace orvalo::service
