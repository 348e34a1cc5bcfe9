/*
 * Turns the messages exchanged with a school server into JSON text and back. Each encode builds
 * one object and passes it to dumped. Each decode goes through parsed, which parses the text,
 * wraps the object in Fields and lets a lambda build the message from it. A syntax error, a
 * missing required field or a wrong type throws inside and comes out as nullopt, so a caller gets
 * a whole message or none. Keys that nobody asks for are ignored. The key names are written once
 * in encode and once in decode, and the two must change together.
 */
#include "protocol/protocol.h"

#include <nlohmann/json.hpp>

namespace trigtest::protocol {
namespace {

using nlohmann::json;

// A field of a decoded object, of exactly the type asked: a number for a text or a fraction
// for a count is a malformed message, never a conversion.
class Fields {
public:
    // Keeps only a reference, so the json has to outlive this object. In parsed and itemsOf it
    // does, since the reader finishes while the value is still in scope.
    explicit Fields(const json& object) : m_object(object) {}

    std::string text(const char* name) const {
        const json& value = at(name);
        if (!value.is_string()) throw std::invalid_argument(name);
        return value.get<std::string>();
    }
    long long integer(const char* name) const {
        const json& value = at(name);
        // True for whole numbers written as such, signed or not. A number with a decimal point or
        // exponent is a float to the library, so 3 passes while 3.0 is refused.
        if (!value.is_number_integer()) throw std::invalid_argument(name);
        return value.get<long long>();
    }
    int smallInteger(const char* name) const {
        const long long value = integer(name);
        // Tested on the wide value before the cast, so 2147483648 is refused instead of changing
        // its value in an int. The bounds are symmetric, so -2147483648 is refused as well.
        if (value < -2147483647 || value > 2147483647) throw std::invalid_argument(name);
        return static_cast<int>(value);
    }
    // Also true for a field that is present but null. The typed readers then refuse it, so an
    // optional field may be left out but not sent as null.
    bool has(const char* name) const { return m_object.contains(name); }
    // Returns a reference into the parsed tree and copies nothing, so the result must not be kept
    // beyond the decode.
    const json& object(const char* name) const {
        const json& value = at(name);
        if (!value.is_object()) throw std::invalid_argument(name);
        return value;
    }
    const json& list(const char* name) const {
        const json& value = at(name);
        if (!value.is_array()) throw std::invalid_argument(name);
        return value;
    }

private:
    const json& at(const char* name) const {
        // Uses find because the library's operator[] on a const object must not be given a missing
        // key. Absence is settled here once, which lets the typed readers test only the type.
        const auto found = m_object.find(name);
        if (found == m_object.end()) throw std::invalid_argument(name);
        return *found;
    }
    const json& m_object;
};

// The -1 puts everything on one line, and false leaves non-ASCII letters unescaped. The library's
// default handler would throw on invalid UTF-8; replace writes U+FFFD instead, so such a text
// arrives altered.
std::string dumped(const json& value) {
    // Texts are UTF-8 throughout; a stray byte must not make a whole answer fail.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Runs one whole decode. The reader gets the object wrapped and raw, and reports anything
// unacceptable by throwing. The message is returned only once it is complete, so a failure leaves
// nothing half filled.
template <typename Message, typename Read>
std::optional<Message> parsed(std::string_view text, Read read) {
    try {
        // Throws on empty text and on anything but white space after the value, so two objects in
        // a row are refused rather than the first being taken.
        const json value = json::parse(text.begin(), text.end());
        // Valid JSON such as [] or 5 gets this far, but Fields can look up names only in an
        // object.
        if (!value.is_object()) return std::nullopt;
        return read(Fields(value), value);
    } catch (const std::exception&) {
        // Reached by the library's own parse errors and by the invalid_argument of the readers
        // alike. The field name carried by the latter is dropped here, so callers learn that
        // decoding failed but not where.
        return std::nullopt;
    }
}

json texts(const std::vector<std::string>& values) {
    // Created as an array explicitly: a default json is null, and an empty vector would then be
    // sent as null, which the list reader refuses.
    json list = json::array();
    for (const std::string& value : values) list.push_back(value);
    return list;
}

std::vector<std::string> textsOf(const json& list) {
    std::vector<std::string> values;
    values.reserve(list.size());
    for (const json& value : list) {
        // One wrong element refuses the whole list: ["a", 5] fails the message instead of giving a
        // single text.
        if (!value.is_string()) throw std::invalid_argument("list");
        values.push_back(value.get<std::string>());
    }
    return values;
}

// Reads a list of objects in order, handing each to the reader as Fields. A faulty element throws,
// so it fails the whole message and is never skipped.
template <typename Item, typename Read>
std::vector<Item> itemsOf(const json& list, Read read) {
    std::vector<Item> items;
    items.reserve(list.size());
    for (const json& value : list) {
        if (!value.is_object()) throw std::invalid_argument("item");
        items.push_back(read(Fields(value)));
    }
    return items;
}

}  // namespace

// Still a JSON object, so a request without fields has the same outer shape as one with them.
std::string emptyRequest() { return "{}"; }

// Character i stands for box i: with only the first and third boxes set, the text begins with 101.
// boxesFrom reverses this.
std::string boxesText(const std::array<bool, boxCount>& boxes) {
    std::string text;
    text.reserve(boxes.size());
    for (const bool box : boxes) text.push_back(box ? '1' : '0');
    return text;
}

// Accepts exactly boxCount characters, each 0 or 1. A text one character short or long gives
// nullopt, never a partly filled array.
std::optional<std::array<bool, boxCount>> boxesFrom(std::string_view text) {
    std::array<bool, boxCount> boxes{};
    if (text.size() != boxes.size()) return std::nullopt;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (text[i] != '0' && text[i] != '1') return std::nullopt;
        boxes[i] = text[i] == '1';
    }
    return boxes;
}

// Checks the shape only: a 9 in the form stands for any digit, and every other character must
// match itself. The form's own text would pass, although there is no month 99. The decoders do not
// call this and take times as any string.
bool isUtcTimeText(std::string_view text) {
    constexpr std::string_view form = "9999-99-99T99:99:99Z";
    if (text.size() != form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != form[i]) return false;
    }
    return true;
}

std::string encode(const Health& m) {
    // The library makes an object of a braced list whose elements are all pairs beginning with a
    // string. Note that programVersion travels under the key "version", apart from the protocol
    // number.
    return dumped({{"service", m.service},
                   {"protocol", m.protocol},
                   {"version", m.programVersion},
                   {"schema", m.schema},
                   {"time", m.time}});
}
template <>
std::optional<Health> decode<Health>(std::string_view text) {
    return parsed<Health>(text, [](const Fields& f, const json&) {
        // The values fill Health by position, so their order must follow its members. time uses
        // the wide reader, since smallInteger would refuse anything above 2147483647.
        return Health{f.text("service"), f.smallInteger("protocol"), f.text("version"), f.smallInteger("schema"),
                      f.integer("time")};
    });
}

std::string encode(const Registration& m) {
    return dumped({{"surname", m.surname}, {"firstName", m.firstName}, {"login", m.login}, {"password", m.password}});
}
template <>
std::optional<Registration> decode<Registration>(std::string_view text) {
    return parsed<Registration>(text, [](const Fields& f, const json&) {
        return Registration{f.text("surname"), f.text("firstName"), f.text("login"), f.text("password")};
    });
}

std::string encode(const RegistrationAnswer& m) { return dumped({{"status", m.status}, {"notice", m.notice}}); }
template <>
std::optional<RegistrationAnswer> decode<RegistrationAnswer>(std::string_view text) {
    // Only the types are checked: a status word the receiver does not know still decodes, and
    // dealing with it is left to the caller.
    return parsed<RegistrationAnswer>(
        text, [](const Fields& f, const json&) { return RegistrationAnswer{f.text("status"), f.text("notice")}; });
}

std::string encode(const LogIn& m) {
    return dumped({{"login", m.login}, {"password", m.password}, {"host", m.host}});
}
template <>
std::optional<LogIn> decode<LogIn>(std::string_view text) {
    return parsed<LogIn>(
        text, [](const Fields& f, const json&) { return LogIn{f.text("login"), f.text("password"), f.text("host")}; });
}

std::string encode(const LogInAnswer& m) {
    return dumped({{"status", m.status}, {"token", m.token}, {"wait", m.wait}});
}
template <>
std::optional<LogInAnswer> decode<LogInAnswer>(std::string_view text) {
    return parsed<LogInAnswer>(text, [](const Fields& f, const json&) {
        // All three fields are required whatever the status, so an answer with no token or no wait
        // has to send an empty text or a 0, not leave the key out.
        return LogInAnswer{f.text("status"), f.text("token"), f.smallInteger("wait")};
    });
}

std::string encode(const StartAnswer& m) {
    json value = {{"attempt", m.attempt}, {"variant", m.variant}};
    // Left out when there are none, as an older service answers.
    if (!m.texts.empty()) value["texts"] = texts(m.texts);
    // Tested separately from texts, so either list may travel without the other, and their lengths
    // are not compared.
    if (!m.spoken.empty()) value["spoken"] = texts(m.spoken);
    return dumped(value);
}
template <>
std::optional<StartAnswer> decode<StartAnswer>(std::string_view text) {
    return parsed<StartAnswer>(text, [](const Fields& f, const json&) {
        // Both lists begin empty, so an answer without the keys and one with [] decode to the same
        // message.
        StartAnswer answer{f.integer("attempt"), f.smallInteger("variant"), {}, {}};
        // Once the key is present it is read strictly: anything but an array of strings refuses
        // the whole answer, attempt and variant included.
        if (f.has("texts")) answer.texts = textsOf(f.list("texts"));
        if (f.has("spoken")) answer.spoken = textsOf(f.list("spoken"));
        return answer;
    });
}

std::string encode(const Finish& m) { return dumped({{"attempt", m.attempt}, {"boxes", m.boxes}}); }
template <>
std::optional<Finish> decode<Finish>(std::string_view text) {
    // boxes is accepted as any string here; its length and characters are checked only by
    // boxesFrom.
    return parsed<Finish>(text,
                          [](const Fields& f, const json&) { return Finish{f.integer("attempt"), f.text("boxes")}; });
}

std::string encode(const FinishAnswer& m) {
    return dumped({{"status", m.status}, {"score", m.score}, {"errors", m.errors}, {"grade", m.grade}});
}
template <>
std::optional<FinishAnswer> decode<FinishAnswer>(std::string_view text) {
    return parsed<FinishAnswer>(text, [](const Fields& f, const json&) {
        // score must be a JSON integer and grade a JSON string, so a grade sent as 5 rather than
        // "5" refuses the answer.
        return FinishAnswer{f.text("status"), f.smallInteger("score"), f.text("errors"), f.text("grade")};
    });
}

// The doubled braces give an object with one key. With single braces the same two values would
// become an array, which parsed refuses.
std::string encode(const GradesAnswer& m) { return dumped({{"grades", texts(m.grades)}}); }
template <>
std::optional<GradesAnswer> decode<GradesAnswer>(std::string_view text) {
    return parsed<GradesAnswer>(text,
                                [](const Fields& f, const json&) { return GradesAnswer{textsOf(f.list("grades"))}; });
}

std::string encode(const TeacherLogIn& m) { return dumped({{"password", m.password}}); }
template <>
std::optional<TeacherLogIn> decode<TeacherLogIn>(std::string_view text) {
    return parsed<TeacherLogIn>(text, [](const Fields& f, const json&) { return TeacherLogIn{f.text("password")}; });
}

std::string encode(const ResultsAnswer& m) {
    // students and results are sent even when they have no rows, because decode requires both
    // keys.
    json students = json::array();
    for (const Student& s : m.students)
        students.push_back({{"login", s.login}, {"surname", s.surname}, {"firstName", s.firstName}});
    json results = json::array();
    for (const Result& r : m.results) {
        results.push_back({{"attempt", r.attempt},
                           {"login", r.login},
                           {"surname", r.surname},
                           {"firstName", r.firstName},
                           {"host", r.host},
                           {"variant", r.variant},
                           {"finishedAt", r.finishedAt},
                           {"boxes", r.boxes},
                           {"score", r.score},
                           {"errors", r.errors},
                           {"grade", r.grade}});
    }
    // Written even when empty, unlike classes below, although decode accepts an answer without it.
    json unfinished = json::array();
    for (const Unfinished& u : m.unfinished) {
        unfinished.push_back({{"attempt", u.attempt},
                              {"login", u.login},
                              {"host", u.host},
                              {"variant", u.variant},
                              {"startedAt", u.startedAt}});
    }
    // The arrays are moved to avoid copying every row, and must not be used after this.
    json value = {{"students", std::move(students)},
                  {"results", std::move(results)},
                  {"unfinished", std::move(unfinished)}};
    // Left out when there are none, as an older service answers.
    if (!m.classes.empty()) {
        // Classes travel as an object keyed by login, for example {"s1": "9A"}, so a login can
        // carry only one class name.
        json classes = json::object();
        for (const auto& [login, name] : m.classes) classes[login] = name;
        value["classes"] = std::move(classes);
    }
    return dumped(value);
}
template <>
std::optional<ResultsAnswer> decode<ResultsAnswer>(std::string_view text) {
    return parsed<ResultsAnswer>(text, [](const Fields& f, const json&) {
        ResultsAnswer answer;
        answer.students = itemsOf<Student>(f.list("students"), [](const Fields& s) {
            return Student{s.text("login"), s.text("surname"), s.text("firstName")};
        });
        answer.results = itemsOf<Result>(f.list("results"), [](const Fields& r) {
            // The order is that of Result's members. Swapping two neighbouring texts, such as
            // errors and grade, would still compile and silently mix them up.
            return Result{r.integer("attempt"), r.text("login"),      r.text("surname"),
                          r.text("firstName"),  r.text("host"),       r.smallInteger("variant"),
                          r.text("finishedAt"), r.text("boxes"),      r.smallInteger("score"),
                          r.text("errors"),     r.text("grade")};
        });
        // Without the key the list stays empty; with it, one faulty row refuses the students and
        // results too.
        if (f.has("unfinished")) {
            answer.unfinished = itemsOf<Unfinished>(f.list("unfinished"), [](const Fields& u) {
                return Unfinished{u.integer("attempt"), u.text("login"), u.text("host"),
                                  u.smallInteger("variant"), u.text("startedAt")};
            });
        }
        if (f.has("classes")) {
            const json& classes = f.object("classes");
            for (const auto& [login, name] : classes.items()) {
                // Values met while walking an object bypass Fields, so their type is tested by
                // hand. A null or numeric class name fails the message like any other wrong type.
                if (!name.is_string()) throw std::invalid_argument("classes");
                answer.classes.emplace(login, name.get<std::string>());
            }
        }
        return answer;
    });
}

std::string encode(const StudentPassword& m) { return dumped({{"login", m.login}, {"password", m.password}}); }
template <>
std::optional<StudentPassword> decode<StudentPassword>(std::string_view text) {
    return parsed<StudentPassword>(
        text, [](const Fields& f, const json&) { return StudentPassword{f.text("login"), f.text("password")}; });
}

std::string encode(const StudentPasswordAnswer& m) { return dumped({{"status", m.status}}); }
template <>
std::optional<StudentPasswordAnswer> decode<StudentPasswordAnswer>(std::string_view text) {
    return parsed<StudentPasswordAnswer>(
        text, [](const Fields& f, const json&) { return StudentPasswordAnswer{f.text("status")}; });
}

std::string encode(const SessionsAnswer& m) {
    json sessions = json::array();
    for (const Session& s : m.sessions) {
        sessions.push_back({{"login", s.login},
                            {"host", s.host},
                            {"address", s.address},
                            {"startedAt", s.startedAt},
                            {"lastSeenAt", s.lastSeenAt}});
    }
    return dumped({{"sessions", std::move(sessions)}});
}
template <>
std::optional<SessionsAnswer> decode<SessionsAnswer>(std::string_view text) {
    return parsed<SessionsAnswer>(text, [](const Fields& f, const json&) {
        // The inner reader handles one session, and the outer one wraps the finished list. An
        // exception from the inner passes through itemsOf up to parsed, which makes it nullopt.
        return SessionsAnswer{itemsOf<Session>(f.list("sessions"), [](const Fields& s) {
            return Session{s.text("login"), s.text("host"), s.text("address"), s.text("startedAt"),
                           s.text("lastSeenAt")};
        })};
    });
}

std::string encode(const Import& m) {
    json accounts = json::array();
    for (const ImportAccount& a : m.accounts) {
        // An account here carries hash where Registration carries a password, and the text is
        // passed on unchanged.
        accounts.push_back(
            {{"login", a.login}, {"surname", a.surname}, {"firstName", a.firstName}, {"hash", a.hash}});
    }
    json results = json::array();
    for (const ImportResult& r : m.results) {
        results.push_back({{"number", r.number},
                           {"login", r.login},
                           {"grade", r.grade},
                           {"variant", r.variant},
                           {"finishedAt", r.finishedAt},
                           {"host", r.host},
                           {"boxes", r.boxes},
                           {"errors", r.errors},
                           {"score", r.score}});
    }
    return dumped({{"source", m.source}, {"accounts", std::move(accounts)}, {"results", std::move(results)}});
}
template <>
std::optional<Import> decode<Import>(std::string_view text) {
    // Results are not matched with accounts: a result whose login is not among the accounts still
    // decodes, so that check belongs to the receiver.
    return parsed<Import>(text, [](const Fields& f, const json&) {
        Import import;
        import.source = f.text("source");
        import.accounts = itemsOf<ImportAccount>(f.list("accounts"), [](const Fields& a) {
            return ImportAccount{a.text("login"), a.text("surname"), a.text("firstName"), a.text("hash")};
        });
        import.results = itemsOf<ImportResult>(f.list("results"), [](const Fields& r) {
            // number goes through the wide reader, variant and score through the int one. A
            // variant of 3000000000 therefore refuses the whole import, not just its row.
            return ImportResult{r.integer("number"),   r.text("login"), r.text("grade"),
                                r.smallInteger("variant"), r.text("finishedAt"), r.text("host"),
                                r.text("boxes"),       r.text("errors"), r.smallInteger("score")};
        });
        return import;
    });
}

std::string encode(const ImportAnswer& m) {
    return dumped({{"accounts", m.accounts},
                   {"accountsKnown", m.accountsKnown},
                   {"results", m.results},
                   {"resultsKnown", m.resultsKnown},
                   {"resultsLeftBehind", m.resultsLeftBehind}});
}
template <>
std::optional<ImportAnswer> decode<ImportAnswer>(std::string_view text) {
    return parsed<ImportAnswer>(text, [](const Fields& f, const json&) {
        // These counts share one type and are filled by position, so the compiler would not notice
        // two of them swapped. Each is required, and 0 has to be sent as 0.
        return ImportAnswer{f.smallInteger("accounts"), f.smallInteger("accountsKnown"), f.smallInteger("results"),
                            f.smallInteger("resultsKnown"), f.smallInteger("resultsLeftBehind")};
    });
}

std::string encode(const ClassAssignment& m) {
    return dumped({{"logins", texts(m.logins)}, {"name", m.name}});
}
template <>
std::optional<ClassAssignment> decode<ClassAssignment>(std::string_view text) {
    return parsed<ClassAssignment>(text, [](const Fields& f, const json&) {
        // An empty list of logins and an empty name both decode; whether they make sense is for
        // the receiver to decide.
        return ClassAssignment{textsOf(f.list("logins")), f.text("name")};
    });
}

std::string encode(const ClassRename& m) { return dumped({{"from", m.from}, {"to", m.to}}); }
template <>
std::optional<ClassRename> decode<ClassRename>(std::string_view text) {
    return parsed<ClassRename>(text, [](const Fields& f, const json&) {
        // Both names are required, but they are not compared, so a rename to the same name decodes
        // as well.
        return ClassRename{f.text("from"), f.text("to")};
    });
}

std::string encode(const ClassRemoval& m) { return dumped({{"name", m.name}}); }
template <>
std::optional<ClassRemoval> decode<ClassRemoval>(std::string_view text) {
    return parsed<ClassRemoval>(text,
                                [](const Fields& f, const json&) { return ClassRemoval{f.text("name")}; });
}

std::string encode(const ClassImport& m) {
    // An array of rows, unlike the object used for classes in ResultsAnswer: the order is kept,
    // and a login may occur more than once.
    json rows = json::array();
    for (const ClassRow& row : m.rows) rows.push_back({{"login", row.login}, {"name", row.name}});
    return dumped({{"rows", std::move(rows)}});
}
template <>
std::optional<ClassImport> decode<ClassImport>(std::string_view text) {
    return parsed<ClassImport>(text, [](const Fields& f, const json&) {
        return ClassImport{itemsOf<ClassRow>(f.list("rows"), [](const Fields& r) {
            return ClassRow{r.text("login"), r.text("name")};
        })};
    });
}

std::string encode(const ClassChangeAnswer& m) {
    // error and unknown are written whatever the status, since decode requires them; with nothing
    // to report they go as an empty text and [].
    return dumped({{"status", m.status}, {"error", m.error}, {"unknown", texts(m.unknown)}});
}
template <>
std::optional<ClassChangeAnswer> decode<ClassChangeAnswer>(std::string_view text) {
    return parsed<ClassChangeAnswer>(text, [](const Fields& f, const json&) {
        return ClassChangeAnswer{f.text("status"), f.text("error"), textsOf(f.list("unknown"))};
    });
}

std::string encode(const Refusal& m) { return dumped({{"error", m.error}, {"code", m.code}}); }
template <>
std::optional<Refusal> decode<Refusal>(std::string_view text) {
    // Both keys are needed, which keeps other answers from passing as a refusal: a
    // ClassChangeAnswer has error too, but no code, so it gives nullopt here.
    return parsed<Refusal>(text, [](const Fields& f, const json&) { return Refusal{f.text("error"), f.text("code")}; });
}

}  // namespace trigtest::protocol
