#pragma once

#include <string>

namespace trigtest {
class PgConnection;
}

namespace trigtest::service {

// The schema's version this program knows: the last of its numbered migrations.
int knownSchemaVersion();

// The database's schema version: 0 where nothing of the program's is there yet.
int schemaVersion(PgConnection& database);

struct MigrationResult {
    int from = 0;
    int to = 0;
};

// Applies every migration the database lacks, in one transaction: all of them or none.
// Throws ServerError, and a ServerError too for a database newer than this program.
MigrationResult migrate(PgConnection& database);

}  // namespace trigtest::service
