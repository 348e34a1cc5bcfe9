/*
 * Runs the schema migration on throwaway databases that start in different states: one built from
 * a first-release schema, one stepped back to version 2, one with pgcrypto already in public, and
 * one marked newer than the program. Each test makes its ScratchDatabase first and then opens an
 * owner connection to it, which both prepares the starting state and runs migrate. The first two
 * tests record or seed rows before migrating and compare them afterwards. They then start a
 * Harness without HTTPS on the same database, so the migrated rows are also read through the
 * service's own log-in, grades and results calls.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "protocol/protocol.h"
#include "quiz/VariantBank.h"
#include "quiz/generatedVariant.h"
#include "service/ServerError.h"
#include "service/migrations.h"
#include "service/movedPassword.h"
#include "serviceHarness.h"

namespace trigtest::service::test {
namespace {

namespace p = trigtest::protocol;

// Binary mode keeps the line ends of the schema as they stand in the file.
std::string firstReleaseSchema() {
    std::ifstream in(TRIGTEST_FIRST_RELEASE_SCHEMA, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A database of its own for one test, owned by the service's role, dropped afterwards.
class ScratchDatabase {
public:
    // The first fixtureConfig call is made for its side effect: it sets PGPASSFILE, which has to
    // be in the environment before the superuser connection opens. CREATE DATABASE takes no bound
    // parameters, so the generated name is joined into the statement.
    ScratchDatabase() : m_name(TestService::unique("scratch_")) {
        fixtureConfig();
        PgConnection superuser(TestService::read("superuser.uri"));
        superuser.query(("CREATE DATABASE " + m_name + " OWNER school_owner").c_str());
        std::string uri = fixtureConfig().databaseUri;
        const auto at = uri.find("/school?");
        m_uri = uri.substr(0, at) + "/" + m_name + uri.substr(at + 7);
    }
    // Connects anew, since a database cannot be dropped from a connection to itself. FORCE ends
    // sessions the server still holds on it, which would otherwise make the DROP fail. An
    // exception leaving a destructor would end the whole test program, so a failed drop is
    // swallowed.
    ~ScratchDatabase() {
        try {
            PgConnection superuser(TestService::read("superuser.uri"));
            superuser.query(("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)").c_str());
        } catch (const std::exception&) {
            // Left for the fixture's cluster to take with it.
        }
    }
    const std::string& uri() const { return m_uri; }

private:
    std::string m_name;
    std::string m_uri;
};

// The count comes back as text, so callers compare it with strings such as "0". A table name
// cannot be a bound parameter, hence the joined SQL; callers pass literals.
std::string count(PgConnection& database, const char* table) {
    return database.query((std::string("SELECT count(*) FROM ") + table).c_str()).text(0, 0);
}

// Seeds a version 1 database with three accounts and five attempts: three finished and one open
// for old1, and one imported for moved1. After migrate the row counts and grades must be
// unchanged. The service then has to accept the old passwords and replace their stored hashes.
TEST(UpgradeTest, ADatabaseOfTheFirstReleaseKeepsEveryRowAndItsStudentsLogIn) {
    TRIGTEST_NEEDS_SERVICE();
    ScratchDatabase scratch;
    PgConnection owner(scratch.uri());
    owner.run(firstReleaseSchema().c_str());
    owner.query("SET search_path = trigtest, trigtest_crypto, pg_catalog");
    // Writes seven rows for each variant, for questions 2 to 8, taking the right option from the
    // program's own key.
    for (int number = 1; number <= variantCount; ++number) {
        const AnswerKey key = keyFor(number);
        for (int question = 2; question <= 8; ++question) {
            owner.query("INSERT INTO trigtest.answer_key VALUES ($1, $2, $3)",
                        {std::to_string(number), std::to_string(question), std::to_string(key.optionFor(question))});
        }
    }
    // As the first release's lab did it: through its functions.
    ASSERT_EQ(owner.query("SELECT trigtest_api.register('Иванов', 'Иван', 'old1', 'старый пароль')").text(0, 0), "first");
    // The second account gets a different answer from the first, which was told "first".
    ASSERT_EQ(owner.query("SELECT trigtest_api.register('Жукова', 'Ольга', 'old2', 'pw2')").text(0, 0), "registered");
    const std::string token = owner.query("SELECT token FROM trigtest_api.log_in('old1', 'старый пароль', 'pc-1')").text(0, 0);
    // Three rounds of start and finish give old1 three graded attempts, the number the grades
    // answer must list at the end.
    for (int i = 0; i < 3; ++i) {
        const PgResult started = owner.query("SELECT attempt FROM trigtest_api.start_attempt($1, 'pc-1')", {token});
        owner.query("SELECT * FROM trigtest_api.finish_attempt($1, $2, '100100100100100100100')",
                    {token, started.text(0, 0)});
    }
    // This attempt has no grade. It counts among the rows that must survive, but not in the grade
    // string or in the three grades read back through the service.
    owner.query("SELECT trigtest_api.start_attempt($1, 'pc-1')", {token});  // never finished
    // An account the first release moved from a folder: its hash split in two.
    const auto moved = splitMovedPassword(hashPassword("папка", HashCost::minimal()));
    // The two halves are dereferenced below, so the test has to stop here if the hash could not be
    // split.
    ASSERT_TRUE(moved);
    // Only the digest half goes through bcrypt; the Argon2id prefix is stored beside it in the
    // clear. To verify a typed password, the digest must first be computed again from the password
    // and that prefix.
    owner.query("INSERT INTO trigtest.accounts (login, surname, first_name, password_hash, argon2id_prefix) "
                "VALUES ('moved1', 'Сидоров', 'Пётр', trigtest_crypto.crypt($1, trigtest_crypto.gen_salt('bf', 4)), $2)",
                {moved->digest, moved->prefix});
    owner.query("INSERT INTO trigtest.attempts (account_id, host, finished_at, grade, imported) "
                "SELECT id, '/srv/store', now(), '4', true FROM trigtest.accounts WHERE login = 'moved1'");
    // migrate runs on this same connection, so the search path used for seeding is put back to the
    // default and cannot help the migration find its names.
    owner.query("RESET search_path");
    const std::string accounts = count(owner, "trigtest.accounts");
    const std::string attempts = count(owner, "trigtest.attempts");
    // Joining the grades in id order makes one string that differs if a grade is lost, changed or
    // moved to another attempt.
    const std::string grades =
        owner.query("SELECT string_agg(grade, ',' ORDER BY id) FROM trigtest.attempts WHERE grade IS NOT NULL").text(0, 0);
    // Makes sure the migration really starts from version 1, or the checks below would prove
    // nothing about the upgrade.
    ASSERT_EQ(schemaVersion(owner), 1);

    const MigrationResult result = migrate(owner);
    EXPECT_EQ(result.from, 1);
    EXPECT_EQ(result.to, knownSchemaVersion());
    EXPECT_EQ(count(owner, "trigtest.accounts"), accounts);
    EXPECT_EQ(count(owner, "trigtest.attempts"), attempts);
    EXPECT_EQ(owner.query("SELECT string_agg(grade, ',' ORDER BY id) FROM trigtest.attempts WHERE grade IS NOT NULL")
                  .text(0, 0),
              grades);
    // Nothing of the lab's database access is left.
    EXPECT_EQ(owner.query("SELECT count(*) FROM pg_catalog.pg_namespace WHERE nspname = 'trigtest_api'").text(0, 0), "0");
    // Roles belong to the whole PostgreSQL cluster, not to this database, so the two may still
    // exist; what they must not have is the right to log in.
    EXPECT_EQ(owner.query("SELECT count(*) FROM pg_catalog.pg_roles WHERE rolname IN ('trigtest_student', "
                          "'trigtest_teacher') AND rolcanlogin")
                  .text(0, 0),
              "0");
    // The token old1 received above does not outlive the migration, so the student has to log in
    // again through the service.
    EXPECT_EQ(count(owner, "trigtest.sessions"), "0");
    // The first release held a variant to 1..5; an attempt now keeps a generated identity too.
    EXPECT_EQ(
        owner
            .query("INSERT INTO trigtest.attempts (account_id, host, variant) "
                   "SELECT id, 'pc-1', $1 FROM trigtest.accounts WHERE login = 'old1' RETURNING variant",
                   {std::to_string(lastGeneratedIdentity)})
            .text(0, 0),
        std::to_string(lastGeneratedIdentity));
    // A second set-up finds everything in place.
    EXPECT_EQ(migrate(owner).from, knownSchemaVersion());

    // The students of the first release log in with their passwords, now hashed with Argon2id.
    Harness harness([&](ServiceConfig& c) { c.databaseUri = scratch.uri(); }, false);
    // Calls the service directly, without HTTP. A body that does not decode turns into the status
    // "none", so the comparison fails with a readable value instead of an empty optional being
    // used.
    const auto logIn = [&](const std::string& login, const std::string& password) {
        return p::decode<p::LogInAnswer>(harness.service().logIn({"10.3.0.1", {}}, p::encode(p::LogIn{login, password, "pc"})).body)
            .value_or(p::LogInAnswer{"none", {}, 0});
    };
    // The first word of the right password must not be enough.
    EXPECT_EQ(logIn("old1", "старый").status, "wrong");
    const p::LogInAnswer old1 = logIn("old1", "старый пароль");
    ASSERT_EQ(old1.status, "ok");
    EXPECT_EQ(p::decode<p::GradesAnswer>(harness.service().grades({"10.3.0.1", old1.token}).body)->grades.size(), 3u);
    // The bcrypt hash covers the digest, so a check that handed the typed text straight to bcrypt
    // would accept the digest itself as a password.
    EXPECT_EQ(logIn("moved1", moved->digest).status, "wrong");
    EXPECT_EQ(logIn("moved1", "папка").status, "ok");
    // A successful log-in rewrites the row: a plain Argon2id hash replaces the bcrypt one and the
    // separate prefix becomes null. The query leaves out old2, who has not logged in.
    EXPECT_EQ(owner.query("SELECT count(*) FROM trigtest.accounts WHERE login IN ('old1', 'moved1') "
                          "AND password_hash LIKE '$argon2id$%' AND argon2id_prefix IS NULL")
                  .text(0, 0),
              "2");
    // This log-in is checked against the rewritten hash, which shows that the rewrite kept the
    // same password.
    EXPECT_EQ(logIn("old1", "старый пароль").status, "ok");
}

// Builds the current schema, takes it back to version 2 and migrates again. The classes table must
// come back empty, leave accounts and attempts alone, hold at most one class for a student, and
// lose a student's row when the account is deleted.
TEST(UpgradeTest, ADatabaseOfTheReleaseBeforeTheClassesGainsThemOneAStudentGoneWithTheAccount) {
    TRIGTEST_NEEDS_SERVICE();
    ScratchDatabase scratch;
    PgConnection owner(scratch.uri());
    migrate(owner);
    // The release before kept no classes: its database is this one without their table.
    owner.query("DROP TABLE trigtest.classes");
    // The stored number has to match the dropped table, because migrate reports its starting
    // version from it.
    owner.query("UPDATE trigtest.settings SET schema_version = 2");
    owner.query("UPDATE trigtest.settings SET teacher_hash = $1",
                {hashPassword("учитель", HashCost::minimal())});
    // Neither student logs in during this test, so the hash column can hold plain text that is no
    // hash.
    for (const char* login : {"ann", "bob"}) {
        owner.query(
            "INSERT INTO trigtest.accounts (login, surname, first_name, password_hash) VALUES ($1, 'Ф', 'И', "
            "'x')",
            {login});
    }
    owner.query(
        "INSERT INTO trigtest.attempts (account_id, host, variant, finished_at, boxes, score, errors, grade) "
        "SELECT id, 'pc', 1, now(), '000000000000000000000', 0, '', '2' FROM trigtest.accounts WHERE login = "
        "'ann'");
    ASSERT_EQ(schemaVersion(owner), 2);

    const MigrationResult result = migrate(owner);
    EXPECT_EQ(result.from, 2);
    EXPECT_EQ(result.to, knownSchemaVersion());
    EXPECT_EQ(count(owner, "trigtest.accounts"), "2");
    EXPECT_EQ(count(owner, "trigtest.attempts"), "1");

    Harness harness([&](ServiceConfig& c) { c.databaseUri = scratch.uri(); }, false);
    SchoolService& service = harness.service();
    const Caller teacher{
        "10.3.0.2", p::decode<p::LogInAnswer>(
                        service.teacherLogIn({"10.3.0.2", {}}, p::encode(p::TeacherLogIn{"учитель"})).body)
                        ->token};
    // Without a class the teacher's tables read as before: no classes in them at all.
    const Reply before = service.results(teacher);
    ASSERT_EQ(before.status, 200) << before.body;
    EXPECT_EQ(before.body.find("classes"), std::string::npos) << before.body;
    EXPECT_EQ(p::decode<p::ResultsAnswer>(before.body)->results.size(), 1u);

    // One call puts both students in the class, and the map below must then show both.
    EXPECT_EQ(p::decode<p::ClassChangeAnswer>(
                  service.assignClass(teacher, p::encode(p::ClassAssignment{{"ann", "bob"}, "7А"})).body)
                  ->status,
              "changed");
    // Asks the service again at each call, so the same lambda shows the state before and after the
    // account is deleted.
    const auto classes = [&] { return p::decode<p::ResultsAnswer>(service.results(teacher).body)->classes; };
    EXPECT_EQ(classes(), (std::map<std::string, std::string>{{"ann", "7А"}, {"bob", "7А"}}));
    // One class a student, whoever writes to the table.
    EXPECT_THROW(owner.query("INSERT INTO trigtest.classes (account_id, name) "
                             "SELECT id, '8Б' FROM trigtest.accounts WHERE login = 'ann'"),
                 ServerError);
    // Only the account is deleted here; the class row has to go with it, which brings the count
    // from 2 to 1.
    owner.query("DELETE FROM trigtest.accounts WHERE login = 'bob'");
    EXPECT_EQ(count(owner, "trigtest.classes"), "1");
    EXPECT_EQ(classes(), (std::map<std::string, std::string>{{"ann", "7А"}}));
    EXPECT_EQ(migrate(owner).from, knownSchemaVersion());
}

// A PostgreSQL database holds an extension once, in a single schema. With pgcrypto already in
// public, the set-up must succeed without being able to place it in a schema of its own.
TEST(UpgradeTest, ASetUpWorksWhateverExtensionsTheDatabaseHas) {
    TRIGTEST_NEEDS_SERVICE();
    ScratchDatabase scratch;
    PgConnection owner(scratch.uri());
    // pgcrypto where many databases have it, in public.
    owner.query("CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public");
    EXPECT_EQ(migrate(owner).to, knownSchemaVersion());
    EXPECT_EQ(schemaVersion(owner), knownSchemaVersion());
}

// Marks the database one version above the newest known and expects migrate to throw. FAIL returns
// from the test, so the last check is reached only through the catch; it shows that the stored
// version was not lowered.
TEST(UpgradeTest, ADatabaseNewerThanTheProgramIsLeftAlone) {
    TRIGTEST_NEEDS_SERVICE();
    ScratchDatabase scratch;
    PgConnection owner(scratch.uri());
    migrate(owner);
    owner.query("UPDATE trigtest.settings SET schema_version = $1", {std::to_string(knownSchemaVersion() + 1)});
    try {
        migrate(owner);
        FAIL() << "migrated";
    } catch (const ServerError& error) {
        EXPECT_NE(std::string(error.what()).find("новее"), std::string::npos) << error.what();
    }
    EXPECT_EQ(schemaVersion(owner), knownSchemaVersion() + 1);
}

}  // namespace
}  // namespace trigtest::service::test
