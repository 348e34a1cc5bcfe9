// What the lab's roles may not do on the school server, tried the way a student with psql would.
#include <gtest/gtest.h>

#include <string>

#include "server/PgConnection.h"
#include "server/ServerStore.h"
#include "server/TeacherServer.h"
#include "testServer.h"

namespace trigtest {
namespace {

using test::sqlStateOf;
using test::TestServer;

// The sql is one complete statement, run as it stands; the name only labels the case.
struct Forbidden {
    const char* name;
    const char* sql;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Forbidden.
// Without it a failing case would be printed as the raw bytes of two pointers.
void PrintTo(const Forbidden& forbidden, std::ostream* out) { *out << forbidden.name; }

class StudentRefusedTest : public ::testing::TestWithParam<Forbidden> {};

TEST_P(StudentRefusedTest, IsRefusedAsAPrivilegeMatter) {
    TRIGTEST_NEEDS_SERVER();
    PgConnection student(TestServer::lab());
    // 42501 is PostgreSQL's insufficient_privilege. Asking for this exact state matters: a
    // misspelt table or function would be refused as well, but with another state, and would say
    // nothing about the grants.
    EXPECT_EQ(sqlStateOf([&] { student.query(GetParam().sql); }), "42501");
}

// Each statement has to name objects that exist and be valid in itself, so that the privilege is
// the only thing wrong with it. The sheet given to score_sheet, for example, has the proper 21
// boxes. When an object is renamed in the schema, its case here has to follow.
const Forbidden studentCases[] = {
    {"read the accounts and hashes", "SELECT login, password_hash FROM trigtest.accounts"},
    {"read the sessions", "SELECT * FROM trigtest.sessions"},
    {"read the attempts", "SELECT * FROM trigtest.attempts"},
    {"read the answer key", "SELECT * FROM trigtest.answer_key"},
    {"read the settings", "SELECT student_password FROM trigtest.settings"},
    {"read the teacher's results", "SELECT * FROM trigtest_api.results"},
    {"read the teacher's student list", "SELECT * FROM trigtest_api.students"},
    {"change a result", "UPDATE trigtest.attempts SET grade = '5'"},
    {"write a result", "INSERT INTO trigtest.attempts (account_id, host, variant, grade) VALUES (1, 'x', 1, '5')"},
    {"delete the results", "DELETE FROM trigtest.attempts"},
    {"change a password hash", "UPDATE trigtest.accounts SET password_hash = 'x'"},
    {"hash with pgcrypto", "SELECT trigtest_crypto.crypt('1234', trigtest_crypto.gen_salt('bf'))"},
    {"grade a sheet directly", "SELECT * FROM trigtest.score_sheet(1, '001100010100001001010')"},
    {"open a session for someone", "SELECT trigtest.open_session(1, 'x')"},
    {"change a role's password", "SELECT trigtest.set_role_verifier('trigtest_teacher', 'x')"},
    {"set a student's password", "SELECT trigtest_api.set_student_password('someone', 'new')"},
    {"add a function beside the lab's", "CREATE FUNCTION trigtest_api.mine() RETURNS int LANGUAGE sql AS 'SELECT 1'"},
    {"add a table to public", "CREATE TABLE public.mine (x int)"},
    {"read the roles' password verifiers", "SELECT rolpassword FROM pg_catalog.pg_authid"},
};

// The case names have spaces and apostrophes, which GoogleTest does not accept in a test name, so
// CaseName has to turn them into valid ones.
INSTANTIATE_TEST_SUITE_P(Server, StudentRefusedTest, ::testing::ValuesIn(studentCases), test::CaseName());

class TeacherRefusedTest : public ::testing::TestWithParam<Forbidden> {};

TEST_P(TeacherRefusedTest, IsRefusedAsAPrivilegeMatter) {
    TRIGTEST_NEEDS_SERVER();
    PgConnection teacher(TestServer::teacher());
    EXPECT_EQ(sqlStateOf([&] { teacher.query(GetParam().sql); }), "42501");
}

// The teacher's role is held to the same state: it may not alter recorded grades or redefine the
// view they are read through.
const Forbidden teacherCases[] = {
    {"read the hashes", "SELECT password_hash FROM trigtest.accounts"},
    {"change a result", "UPDATE trigtest.attempts SET grade = '5'"},
    {"hash with pgcrypto", "SELECT trigtest_crypto.crypt('1234', 'x')"},
    {"finish an attempt", "SELECT * FROM trigtest_api.finish_attempt('x', 1, '000000000000000000000')"},
    {"change the results view", "CREATE OR REPLACE VIEW trigtest_api.results AS SELECT 1 AS x"},
};

INSTANTIATE_TEST_SUITE_P(Server, TeacherRefusedTest, ::testing::ValuesIn(teacherCases), test::CaseName());

// Read from the catalogue as the owner: what the lab's grants do not show on their own.
TEST(ServerCatalogueTest, NoFunctionIsEveryonesAndEveryOneFixesItsSearchPath) {
    TRIGTEST_NEEDS_SERVER();
    PgConnection owner(TestServer::owner());
    // A null proacl means PostgreSQL's default rights, and for a function these let everyone
    // execute it, so a function without explicit grants counts as open. The cast to regprocedure
    // prints the argument types, which tells overloads apart.
    const PgResult open = owner.query(
        "SELECT p.oid::regprocedure::text FROM pg_catalog.pg_proc p "
        "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname IN ('trigtest', 'trigtest_api') "
        "AND (p.proacl IS NULL OR pg_catalog.has_function_privilege('public', p.oid, 'EXECUTE'))");
    // The query returns offenders only, so no rows is a pass, and each row is reported instead of
    // stopping at the first.
    for (int row = 0; row < open.rows(); ++row) ADD_FAILURE() << "executable by everyone: " << open.text(row, 0);
    // proconfig holds entries of the form name=value. A function without settings has a null
    // there, which unnest turns into no rows, so it is reported too. The doubled backslash reaches
    // LIKE as one and makes the underscore literal; otherwise it would match any character.
    const PgResult unfixed = owner.query(
        "SELECT p.oid::regprocedure::text FROM pg_catalog.pg_proc p "
        "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname IN ('trigtest', 'trigtest_api') AND NOT EXISTS "
        "(SELECT FROM unnest(p.proconfig) c WHERE c LIKE 'search\\_path=%')");
    for (int row = 0; row < unfixed.rows(); ++row) ADD_FAILURE() << "no search_path: " << unfixed.text(row, 0);
    // pgcrypto is in a schema of its own that only the owner may use.
    const PgResult crypto = owner.query(
        "SELECT n.nspname FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n ON n.oid = e.extnamespace "
        "WHERE e.extname = 'pgcrypto'");
    // The schema name in row 0 can be read only if the extension is installed.
    ASSERT_EQ(crypto.rows(), 1);
    EXPECT_EQ(crypto.text(0, 0), "trigtest_crypto");
    for (const char* role : {"trigtest_student", "trigtest_teacher", "public"}) {
        // The text cast gives the word "false", where a plain boolean would come back as "f".
        EXPECT_EQ(owner.query("SELECT pg_catalog.has_schema_privilege($1, 'trigtest_crypto', 'USAGE')::text", {role})
                      .text(0, 0),
                  "false")
            << role;
    }
}

// Two students on the lab's connection; the second one tries what the first one owns.
class AttemptForgeryTest : public ::testing::Test {
protected:
    // The store is made here, after the check for a server, and before the logins, which go
    // through it.
    void SetUp() override {
        TRIGTEST_NEEDS_SERVER();
        m_store.emplace(TestServer::lab());
        m_ann = logIn("ann");
        m_bob = logIn("bob");
    }

    // Registers a new student, logs in and returns the session token, not the login. SetUp asks
    // for the same two names before each test and expects the registration to succeed, so the
    // login goes through unique.
    std::string logIn(const std::string& who) {
        const std::string login = TestServer::unique(who);
        EXPECT_EQ(m_store->registerStudent("Ф", "И", login, "pw"), ServerRegistration::Registered);
        const ServerLogin session = m_store->logIn(login, "pw", "pc");
        EXPECT_EQ(session.status, ServerLogin::Status::LoggedIn);
        return session.token;
    }

    // What the server recorded for the attempt, read through the owner.
    std::string recorded(long long attempt) {
        // Needs the owner's connection, as the lab's role may not read the attempts. Joining text
        // with a null gives null, so each column falls back to "-": an open attempt reads "- -", a
        // finished one "2 000000000000000000000".
        PgConnection owner(TestServer::owner());
        const PgResult row = owner.query(
            "SELECT coalesce(grade, '-') || ' ' || coalesce(boxes, '-') FROM trigtest.attempts WHERE id = $1",
            {std::to_string(attempt)});
        return row.rows() == 1 ? row.text(0, 0) : "no such attempt";
    }

    std::optional<ServerStore> m_store;
    // Session tokens, as returned by logIn.
    std::string m_ann, m_bob;
};

// Differs from an empty sheet in every box, so a finish that should have been refused would show
// in the recorded boxes.
AnswerSheet allTicked() {
    AnswerSheet sheet;
    sheet.boxes.fill(true);
    return sheet;
}

TEST_F(AttemptForgeryTest, AnotherStudentsAttemptCannotBeFinished) {
    const ServerAttempt annsAttempt = m_store->startAttempt(m_ann, "pc");
    // Bob's session is valid and the attempt is open, so its owner is the only thing that does not
    // match.
    EXPECT_EQ(sqlStateOf([&] { m_store->finishAttempt(m_bob, annsAttempt.id, allTicked()); }), "42501");
    EXPECT_EQ(recorded(annsAttempt.id), "- -");
    // Ann's own finish still goes through afterwards.
    EXPECT_FALSE(m_store->finishAttempt(m_ann, annsAttempt.id, AnswerSheet{}).alreadyFinished);
}

TEST_F(AttemptForgeryTest, AnAttemptNeverStartedCannotBeFinished) {
    const ServerAttempt mine = m_store->startAttempt(m_ann, "pc");
    // An id far past the one just issued. The state is the same as for another student's attempt,
    // so the answer does not tell whether an id exists.
    EXPECT_EQ(sqlStateOf([&] { m_store->finishAttempt(m_ann, mine.id + 1000000, allTicked()); }), "42501");
    // The reverse case: a real, open attempt with a token that belongs to no session.
    EXPECT_EQ(sqlStateOf([&] { m_store->finishAttempt("0123456789abcdef", mine.id, allTicked()); }), "42501");
    EXPECT_EQ(sqlStateOf([&] { m_store->startAttempt("not a session", "pc"); }), "42501");
    EXPECT_EQ(sqlStateOf([&] { m_store->ownGrades("not a session"); }), "42501");
}

TEST_F(AttemptForgeryTest, ASecondFinishChangesNothing) {
    const ServerAttempt attempt = m_store->startAttempt(m_ann, "pc");
    const ServerFinish first = m_store->finishAttempt(m_ann, attempt.id, AnswerSheet{});
    ASSERT_FALSE(first.alreadyFinished);
    const std::string before = recorded(attempt.id);
    EXPECT_EQ(before, "2 000000000000000000000");
    // A repeated finish is answered, not refused: it reports alreadyFinished and drops the new
    // sheet, so the grade and boxes of the first one stand.
    EXPECT_TRUE(m_store->finishAttempt(m_ann, attempt.id, allTicked()).alreadyFinished);
    EXPECT_EQ(recorded(attempt.id), before);
    EXPECT_EQ(m_store->ownGrades(m_ann), std::vector<std::string>{"2"});
}

TEST_F(AttemptForgeryTest, ASessionEndsWithItsLogOut) {
    m_store->logOut(m_ann);
    EXPECT_EQ(sqlStateOf([&] { m_store->startAttempt(m_ann, "pc"); }), "42501");
    // "none" is what sqlStateOf gives when the call succeeds: Ann's log-out leaves Bob's session
    // open.
    EXPECT_EQ(sqlStateOf([&] { m_store->ownGrades(m_bob); }), "none");
}

TEST_F(AttemptForgeryTest, ASheetOfAnotherShapeIsRefused) {
    const ServerAttempt attempt = m_store->startAttempt(m_ann, "pc");
    // Calls the function directly, because an AnswerSheet has a fixed number of boxes and could
    // not carry these strings.
    PgConnection student(TestServer::lab());
    // Nothing, a sheet too long, one of the right length with a character that is no box, and one
    // far too short. Session and attempt are valid, so 22023, invalid_parameter_value, can only be
    // about the shape.
    for (const char* boxes : {"", "0000000000000000000000", "00000000000000000000x", "1"}) {
        EXPECT_EQ(sqlStateOf([&] {
                      student.query("SELECT * FROM trigtest_api.finish_attempt($1, $2, $3)",
                                    {m_ann, std::to_string(attempt.id), std::string(boxes)});
                  }),
                  "22023")
            << boxes;
    }
    EXPECT_EQ(recorded(attempt.id), "- -");
}

}  // namespace
}  // namespace trigtest
