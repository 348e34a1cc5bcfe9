/*
 * Creates or upgrades the school database and returns the connection string for the lab's
 * computers. In one transaction it runs the schema script, writes the answer key, and sets the
 * role passwords; after the commit it builds the student's URI from the owner's own host, port,
 * database and root certificate. It then connects with that URI and collects warnings about
 * logging settings. A repeated run keeps the student password already stored, so connection
 * strings given out before stay usable as far as the password goes.
 */
#include "server/serverSetup.h"

#include <sodium.h>

#include <array>

#include "quiz/VariantBank.h"
#include "server/PgConnection.h"
#include "server/ServerError.h"
#include "server/sqlScript.h"

namespace trigtest {
namespace {

std::string randomPassword() {
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure.
    if (sodium_init() < 0) throw ServerError(ServerError::Kind::Failed, "Не удалось создать случайный пароль.");
    std::array<unsigned char, 18> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // Two hex digits for each of the 18 bytes and one place for the terminating zero: the password
    // has 36 characters. Being hex only, it can go into the URI without uriComponent.
    std::array<char, 2 * 18 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return hex.data();
}

// One row for each variant and question, numbered from question 2. The upsert lets a later run
// overwrite changed options where a plain INSERT would fail on the existing rows.
void storeKey(PgConnection& owner) {
    for (int number = 1; number <= variantCount; ++number) {
        const AnswerKey key = keyFor(number);
        for (int question = 2; question <= questionCount; ++question) {
            owner.query("INSERT INTO trigtest.answer_key (variant, question, option) VALUES ($1, $2, $3) "
                        "ON CONFLICT (variant, question) DO UPDATE SET option = EXCLUDED.option",
                        {std::to_string(number), std::to_string(question), std::to_string(key.optionFor(question))});
        }
    }
}

std::string studentPassword(PgConnection& owner) {
    const PgResult stored = owner.query("SELECT student_password FROM trigtest.settings");
    // Reusing the stored password is what keeps seats working after an upgrade; a new one is made
    // only while the column is null.
    if (stored.rows() == 1 && !stored.isNull(0, 0)) return stored.text(0, 0);
    const std::string password = randomPassword();
    owner.query("UPDATE trigtest.settings SET student_password = $1", {password});
    return password;
}

// The SCRAM verifier is computed on this side, so this call carries the verifier and not the
// password.
void setRolePassword(PgConnection& owner, const std::string& role, const std::string& password) {
    owner.query("SELECT trigtest.set_role_verifier($1, $2)", {role, owner.scramVerifier(password, role)});
}

}  // namespace

// Percent-encodes byte by byte, so a UTF-8 letter becomes several groups: bytes C3 A9 give
// "%C3%A9". '/' and ':' are kept, which leaves a path like C:/certs/root.crt readable.
std::string uriComponent(const std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative, and the shift below would
        // index outside `digits`.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':') {
            encoded.push_back(c);
        } else {
            encoded += {'%', digits[byte >> 4], digits[byte & 15]};
        }
    }
    return encoded;
}

namespace {

std::vector<std::string> loggingWarnings(PgConnection& student) {
    // Asked through the student's session because PostgreSQL settings can differ by role: the
    // owner's values could hide what is logged for the lab.
    const PgResult settings = student.query(
        "SELECT current_setting('log_statement'), current_setting('log_min_duration_statement')::integer, "
        "current_setting('log_parameter_max_length')::integer, "
        "current_setting('log_parameter_max_length_on_error')::integer");
    // A length of 0 means no parameter values are written with logged statements, so the first
    // warning is then not needed. Values logged on errors have their own setting, checked
    // separately below.
    const bool parameters = settings.text(0, 2) != "0";
    std::vector<std::string> warnings;
    if (parameters && (settings.text(0, 0) == "all" || settings.text(0, 1) != "-1")) {
        warnings.push_back("Сервер записывает в журнал каждый вызов вместе со значениями (log_statement = all или "
                           "log_min_duration_statement), а с ними и пароли учеников. Поставьте "
                           "log_parameter_max_length = 0 или запустите --setup-server от имени суперпользователя: "
                           "тогда это отключается для ролей класса.");
    }
    if (settings.text(0, 3) != "0") {
        warnings.push_back("Сервер записывает в журнал значения вызовов, закончившихся ошибкой "
                           "(log_parameter_max_length_on_error); поставьте 0.");
    }
    return warnings;
}

}  // namespace

SetupResult setUpServer(const std::string& ownerUri, const SetupOptions& options) {
    PgConnection owner(ownerUri);
    owner.query("BEGIN");
    // One set-up at a time: a second one waits and then finds everything in place.
    owner.query("SELECT pg_advisory_xact_lock(2026025)");
    // The schema goes first: the steps after it use the trigtest tables and the set_role_verifier
    // function.
    for (const std::string& statement : splitStatements(schemaScript())) owner.query(statement.c_str());
    storeKey(owner);
    const std::string password = studentPassword(owner);
    setRolePassword(owner, "trigtest_student", password);
    if (options.teacherPassword) setRolePassword(owner, "trigtest_teacher", *options.teacherPassword);
    // The commit has to come before the student's connection is tried: another session cannot see
    // the new password until then. If that trial throws, the set-up itself stays in place.
    owner.query("COMMIT");

    std::string host = owner.host();
    // An IPv6 address needs brackets in a URI, or its colons would be read as the start of a port:
    // ::1 becomes [::1].
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    // Backslashes in a connection value are escapes to libpq: a Windows path goes with '/'.
    std::string rootCert = owner.option("sslrootcert");
    for (char& c : rootCert) {
        if (c == '\\') c = '/';
    }
    std::string uri = "postgresql://trigtest_student:" + password + "@" + host + ":" + owner.port() + "/" +
                      uriComponent(owner.database()) + "?sslmode=verify-full";
    // Without a certificate path the parameter is left out, and libpq looks in its default place.
    if (!rootCert.empty()) uri += "&sslrootcert=" + uriComponent(rootCert);
    // The lab's connection is tried before it is handed out, and asked what the log keeps of it.
    PgConnection student(uri);
    return {uri, loggingWarnings(student)};
}

}  // namespace trigtest
