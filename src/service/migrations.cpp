/*
 * Brings the trigtest schema of a PostgreSQL database up to the version this program knows, by
 * running SQL scripts kept in the program as text. The order of the scripts in the array is their
 * numbering, and trigtest.settings in the database holds the number of the last one applied.
 * migrate reads that number through schemaVersion, runs the scripts after it and stores the new
 * number after each. All this is one transaction under an advisory lock, so a failure leaves both
 * the tables and the number as they were.
 */
#include "service/migrations.h"

#include <array>

#include "service/PgConnection.h"
#include "service/ServerError.h"

namespace trigtest::service {
namespace {

// Each migration is applied once, in order, and never changed once released: a change is a
// new migration. 1 is the first release's tables as a database set up by that release has
// them; 2 makes the service the database's only client; 3 keeps the students' classes.
constexpr std::array migrations = {
    R"sql(
CREATE SCHEMA IF NOT EXISTS trigtest;
REVOKE ALL ON SCHEMA trigtest FROM PUBLIC;
CREATE TABLE IF NOT EXISTS trigtest.settings (
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    schema_version integer NOT NULL DEFAULT 1
);
INSERT INTO trigtest.settings DEFAULT VALUES ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS trigtest.accounts (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    login text NOT NULL UNIQUE,
    surname text NOT NULL,
    first_name text NOT NULL,
    password_hash text NOT NULL,
    argon2id_prefix text,
    registered_at timestamptz NOT NULL DEFAULT now(),
    failures integer NOT NULL DEFAULT 0,
    last_failure timestamptz
);
CREATE TABLE IF NOT EXISTS trigtest.sessions (
    token_digest bytea PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES trigtest.accounts ON DELETE CASCADE,
    host text NOT NULL,
    started_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS trigtest.attempts (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES trigtest.accounts,
    host text NOT NULL,
    variant integer,
    started_at timestamptz NOT NULL DEFAULT now(),
    finished_at timestamptz,
    boxes text,
    score integer,
    errors text,
    grade text,
    imported boolean NOT NULL DEFAULT false,
    CHECK (imported OR variant IS NOT NULL)
);
CREATE INDEX IF NOT EXISTS attempts_account ON trigtest.attempts (account_id, id);
)sql",
    // The lab's database roles and the functions they called go: the service alone connects.
    // What the quiz is (variants, boxes, scores, grades) is the program's, not the database's.
    R"sql(
DROP SCHEMA IF EXISTS trigtest_api CASCADE;
DROP FUNCTION IF EXISTS trigtest.set_role_verifier(text, text);
DROP FUNCTION IF EXISTS trigtest.score_sheet(integer, text);
DROP FUNCTION IF EXISTS trigtest.session_account(text);
DROP FUNCTION IF EXISTS trigtest.open_session(bigint, text);
DROP FUNCTION IF EXISTS trigtest.wait_seconds(integer, timestamptz);
DROP TABLE IF EXISTS trigtest.answer_key;
DO $$
DECLARE
    lab_role text;
BEGIN
    FOREACH lab_role IN ARRAY ARRAY['trigtest_student', 'trigtest_teacher'] LOOP
        IF EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = lab_role) THEN
            BEGIN
                EXECUTE format('REVOKE ALL ON SCHEMA trigtest FROM %I', lab_role);
                EXECUTE format('DROP ROLE %I', lab_role);
            EXCEPTION WHEN OTHERS THEN
                -- Still holding something elsewhere: at least it no longer logs in.
                BEGIN
                    EXECUTE format('ALTER ROLE %I NOLOGIN PASSWORD NULL', lab_role);
                EXCEPTION WHEN OTHERS THEN
                    RAISE WARNING 'role % is left as it was', lab_role;
                END;
            END;
        END IF;
    END LOOP;
END
$$;
ALTER TABLE trigtest.attempts DROP CONSTRAINT IF EXISTS attempts_variant_check;
ALTER TABLE trigtest.attempts DROP CONSTRAINT IF EXISTS attempts_boxes_check;
ALTER TABLE trigtest.attempts DROP CONSTRAINT IF EXISTS attempts_score_check;
ALTER TABLE trigtest.attempts DROP CONSTRAINT IF EXISTS attempts_grade_check;
ALTER TABLE trigtest.attempts ADD COLUMN address text NOT NULL DEFAULT '';
ALTER TABLE trigtest.attempts ADD COLUMN import_source text;
ALTER TABLE trigtest.attempts ADD COLUMN import_number bigint;
CREATE UNIQUE INDEX attempts_import ON trigtest.attempts (import_source, import_number);
CREATE INDEX attempts_started ON trigtest.attempts (started_at) WHERE finished_at IS NULL;
-- Sessions of the database's functions were a digest of a hex text; none carries over.
DELETE FROM trigtest.sessions;
ALTER TABLE trigtest.sessions ALTER COLUMN account_id DROP NOT NULL;
ALTER TABLE trigtest.sessions ADD COLUMN teacher boolean NOT NULL DEFAULT false;
ALTER TABLE trigtest.sessions ADD COLUMN address text NOT NULL DEFAULT '';
ALTER TABLE trigtest.sessions ADD COLUMN last_seen timestamptz NOT NULL DEFAULT now();
ALTER TABLE trigtest.sessions ADD CONSTRAINT sessions_whose CHECK (teacher OR account_id IS NOT NULL);
ALTER TABLE trigtest.settings DROP COLUMN IF EXISTS student_password;
ALTER TABLE trigtest.settings DROP COLUMN IF EXISTS bf_cost;
ALTER TABLE trigtest.settings DROP COLUMN IF EXISTS slow_after;
ALTER TABLE trigtest.settings DROP COLUMN IF EXISTS slow_first_seconds;
ALTER TABLE trigtest.settings DROP COLUMN IF EXISTS slow_max_seconds;
ALTER TABLE trigtest.settings ADD COLUMN teacher_hash text;
)sql",
    // One class a student at most, gone with the account. What a class may be called is the
    // program's rule (classNameProblem), as on a folder.
    R"sql(
CREATE TABLE trigtest.classes (
    account_id bigint PRIMARY KEY REFERENCES trigtest.accounts ON DELETE CASCADE,
    name text NOT NULL CHECK (name <> '')
);
CREATE INDEX classes_name ON trigtest.classes (name);
)sql",
};

}  // namespace

// The version follows from the array's length, so appending a script raises it; inserting or
// removing one in the middle would shift the numbers databases already hold.
int knownSchemaVersion() { return static_cast<int>(migrations.size()); }

// Changes nothing and needs no schema in place: an absent settings table and one without a row
// both give 0, from which migrate starts with the first script.
int schemaVersion(PgConnection& database) {
    // to_regclass gives NULL for a name that does not exist, where selecting from the table would
    // raise an error; inside migrate's transaction that error would make PostgreSQL refuse the
    // later statements.
    const PgResult exists = database.query("SELECT pg_catalog.to_regclass('trigtest.settings') IS NOT NULL");
    if (exists.text(0, 0) != "t") return 0;
    const PgResult version = database.query("SELECT schema_version FROM trigtest.settings");
    if (version.rows() != 1) return 0;
    return std::stoi(version.text(0, 0));
}

// The result tells what was done: from 1 to 3 means scripts 2 and 3 ran, equal numbers that
// nothing was lacking. Call it with no transaction open on the connection, as the COMMIT or
// ROLLBACK here would end that one too.
MigrationResult migrate(PgConnection& database) {
    database.query("BEGIN");
    try {
        // One set-up at a time: a second one waits, then finds everything in place.
        database.query("SELECT pg_catalog.pg_advisory_xact_lock(2026025)");
        MigrationResult result;
        // Read only once the lock is held: a version read earlier could be outdated by another
        // migrate's commit, and the same scripts would run again. The second script's plain ADD
        // COLUMN lines fail on a second run.
        result.from = schemaVersion(database);
        if (result.from > knownSchemaVersion()) {
            throw ServerError(ServerError::Kind::Failed,
                              "База данных устроена новее, чем знает эта версия trigtest-server (схема " +
                                  std::to_string(result.from) + ", известна " +
                                  std::to_string(knownSchemaVersion()) + "): обновите программу сервера.");
        }
        // Versions count from 1, the array from 0. With from = 1 and three scripts known, this
        // runs migrations[1] and migrations[2]; with from = 3 it runs none.
        for (int version = result.from + 1; version <= knownSchemaVersion(); ++version) {
            database.run(migrations[static_cast<std::size_t>(version - 1)]);
            // The row exists even on a new database, because the first script inserts it.
            database.query("UPDATE trigtest.settings SET schema_version = $1", {std::to_string(version)});
        }
        result.to = knownSchemaVersion();
        // The advisory lock belongs to the transaction, so COMMIT or ROLLBACK releases it and no
        // unlock call is needed.
        database.query("COMMIT");
        return result;
    } catch (...) {
        // An error from ROLLBACK is swallowed so that the rethrow below passes on the first
        // failure, the one that explains what went wrong.
        try {
            database.query("ROLLBACK");
        } catch (const std::exception&) {
            // The connection is gone: the server has rolled back by itself.
        }
        throw;
    }
}

}  // namespace trigtest::service
