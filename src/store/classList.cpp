#include "store/classList.h"

#include <set>

#include "store/StoreError.h"
#include "store/codepage.h"
#include "store/storeRecords.h"

namespace trigtest {

namespace {

constexpr std::string_view blanks = " \t";

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t length = codepage::utf8SequenceLength(text);
        text.remove_prefix(length == 0 ? 1 : length);
        ++count;
    }
    return count;
}

ClassList readLocked(RecordStore& store) {
    ClassList list;
    std::string login;
    bool atLogin = true;
    std::set<std::string, std::less<>> twice;
    try {
        store.forEachValueOf(classesFile, std::nullopt, [&](std::string_view value) {
            if (atLogin) {
                login.assign(value);
            } else if (login.empty() || classNameProblem(value) || trimmedClassName(value) != value) {
                list.leftOut += 2;
            } else if (!list.classOf.emplace(login, std::string(value)).second) {
                // Written whole, the file never names a login twice: which one was meant is unknown.
                twice.insert(login);
                list.leftOut += 2;
            }
            atLogin = !atLogin;
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
    if (!atLogin) ++list.leftOut;
    for (const std::string& doubled : twice) {
        list.classOf.erase(doubled);
        list.leftOut += 2;
    }
    return list;
}

void writeLocked(RecordStore& store, const ClassList& list) {
    if (list.classOf.empty()) {
        store.deleteFile(classesFile);
        return;
    }
    std::vector<StoreValue> values;
    values.reserve(list.classOf.size() * 2);
    for (const auto& [login, name] : list.classOf) {
        values.emplace_back(login);
        values.emplace_back(name);
    }
    store.replaceFile(classesFile, values);
}

// Logins that have no account, in the order given, each once.
std::vector<std::string> unknownOf(RecordStore& store, const std::vector<std::string>& logins) {
    std::set<std::string, std::less<>> known;
    for (AccountRecord& account : readAccounts(store)) known.insert(std::move(account.login));
    std::vector<std::string> unknown;
    std::set<std::string, std::less<>> seen;
    for (const std::string& login : logins)
        if (!known.contains(login) && seen.insert(login).second) unknown.push_back(login);
    return unknown;
}

ClassChange failed(std::string error, std::vector<std::string> unknown = {}) {
    return {false, std::move(error), std::move(unknown)};
}

ClassChange unknownLogins(std::vector<std::string> unknown) {
    std::string error = classRefusal::unknownLogins(unknown);
    return failed(std::move(error), std::move(unknown));
}

// Runs the change under the exclusive lock; a store failure comes back as the change's error.
template <typename Change>
ClassChange changed(RecordStore& store, Change&& change) {
    try {
        const StoreLock lock = store.lockExclusive();
        ClassList list = readLocked(store);
        ClassChange outcome = change(list);
        if (outcome.error.empty()) {
            writeLocked(store, list);
            outcome.changed = true;
        }
        return outcome;
    } catch (const std::exception& e) {
        return failed(std::string("Классы не изменены: ") + e.what());
    }
}

// One field of a spreadsheet's row: quotes around it dropped, doubled quotes made single.
std::string fieldText(std::string_view field) {
    const std::size_t first = field.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    field = field.substr(first, field.find_last_not_of(blanks) - first + 1);
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') return std::string(field);
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        text += field[i];
        if (field[i] == '"' && field[i + 1] == '"') ++i;
    }
    return trimmedClassName(text);
}

// Splits on ";" outside quotes.
std::vector<std::string> fieldsOf(std::string_view line) {
    std::vector<std::string> fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"') quoted = !quoted;
        if (i == line.size() || (line[i] == ';' && !quoted)) {
            fields.push_back(fieldText(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    while (fields.size() > 2 && fields.back().empty()) fields.pop_back();
    return fields;
}

}  // namespace

std::string classRefusal::unknownLogins(const std::vector<std::string>& logins) {
    std::string text = logins.size() == 1 ? "Нет ученика с логином " : "Нет учеников с логинами ";
    constexpr std::size_t shown = 10;
    for (std::size_t i = 0; i < logins.size() && i < shown; ++i) text += (i ? ", «" : "«") + logins[i] + "»";
    if (logins.size() > shown) text += " и ещё " + std::to_string(logins.size() - shown);
    return text + ". Классы не изменены.";
}

std::string classRefusal::noSuchClass(std::string_view name) { return "Класса «" + std::string(name) + "» нет."; }

std::string classRefusal::badName(std::string_view login, std::string_view problem) {
    return "Ученик «" + std::string(login) + "»: " + std::string(problem) + " Классы не изменены.";
}

std::string classRefusal::twoClasses(std::string_view login, std::string_view first, std::string_view second) {
    return "Ученик «" + std::string(login) + "» указан в двух классах: «" + std::string(first) + "» и «" +
           std::string(second) + "». Классы не изменены.";
}

std::string_view ClassList::of(std::string_view login) const {
    const auto found = classOf.find(login);
    return found == classOf.end() ? std::string_view() : std::string_view(found->second);
}

std::vector<std::string> ClassList::names() const {
    std::set<std::string> distinct;
    for (const auto& entry : classOf) distinct.insert(entry.second);
    return {distinct.begin(), distinct.end()};
}

std::string trimmedClassName(std::string_view name) {
    const std::size_t first = name.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(name.substr(first, name.find_last_not_of(blanks) - first + 1));
}

std::optional<std::string> classNameProblem(std::string_view name) {
    const std::string trimmed = trimmedClassName(name);
    if (trimmed.empty()) return "Название класса пустое.";
    if (!codepage::isValidUtf8(trimmed)) return "Название класса не в кодировке UTF-8.";
    if (characters(trimmed) > classNameMaxCharacters)
        return "Название класса длиннее " + std::to_string(classNameMaxCharacters) + " знаков.";
    for (const char c : trimmed)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "В названии класса есть управляющий знак.";
    if (!codepage::fromUtf8(trimmed))
        return "В названии класса есть знак, которого нет в кодировке Windows-1251.";
    return RecordStore::problemWith(trimmed);
}

ClassList readClasses(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    return readLocked(store);
}

ClassChange assignClass(RecordStore& store, const std::vector<std::string>& logins, std::string_view name) {
    const std::string className = trimmedClassName(name);
    if (!className.empty())
        if (const std::optional<std::string> problem = classNameProblem(className)) return failed(*problem);
    return changed(store, [&](ClassList& list) {
        if (std::vector<std::string> unknown = unknownOf(store, logins); !unknown.empty())
            return unknownLogins(std::move(unknown));
        for (const std::string& login : logins) {
            if (className.empty())
                list.classOf.erase(login);
            else
                list.classOf.insert_or_assign(login, className);
        }
        return ClassChange{};
    });
}

ClassChange renameClass(RecordStore& store, std::string_view from, std::string_view to) {
    const std::string oldName = trimmedClassName(from);
    const std::string newName = trimmedClassName(to);
    if (const std::optional<std::string> problem = classNameProblem(newName)) return failed(*problem);
    return changed(store, [&](ClassList& list) {
        bool found = false;
        for (auto& entry : list.classOf) {
            if (entry.second != oldName) continue;
            entry.second = newName;
            found = true;
        }
        if (!found) return failed(classRefusal::noSuchClass(oldName));
        return ClassChange{};
    });
}

ClassChange removeClass(RecordStore& store, std::string_view name) {
    const std::string className = trimmedClassName(name);
    return changed(store, [&](ClassList& list) {
        const std::size_t before = list.classOf.size();
        std::erase_if(list.classOf, [&](const auto& entry) { return entry.second == className; });
        if (list.classOf.size() == before) return failed(classRefusal::noSuchClass(className));
        return ClassChange{};
    });
}

ClassListFile parseClassListFile(std::string_view bytes) {
    constexpr std::size_t largest = 4 * 1024 * 1024;
    if (bytes.size() > largest) return {{}, "Список классов больше 4 МБ: это не список классов."};
    std::string text;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        text.assign(bytes);
        if (!codepage::isValidUtf8(text)) return {{}, "Список классов помечен как UTF-8, но не в этой кодировке."};
    } else if (codepage::isValidUtf8(bytes)) {
        text.assign(bytes);
    } else {
        text = codepage::toUtf8(bytes);
    }
    ClassListFile file;
    std::size_t lineNo = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNo;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t;") == std::string_view::npos) continue;
        std::vector<std::string> fields = fieldsOf(line);
        if (file.rows.empty() && lineNo == 1 && !fields.empty() && fields[0] == "Логин") continue;
        if (fields.size() != 2 || fields[0].empty())
            return {{}, "Строка " + std::to_string(lineNo) + " списка классов не из двух полей «Логин;Класс»."};
        file.rows.emplace_back(std::move(fields[0]), std::move(fields[1]));
    }
    if (file.rows.empty()) return {{}, "В списке классов нет ни одной строки «Логин;Класс»."};
    return file;
}

ClassChange importClasses(RecordStore& store, const std::vector<std::pair<std::string, std::string>>& rows) {
    std::map<std::string, std::string, std::less<>> wanted;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [login, name] = rows[i];
        const std::string className = trimmedClassName(name);
        if (const std::optional<std::string> problem = classNameProblem(className))
            return failed(classRefusal::badName(login, *problem));
        const auto [at, added] = wanted.emplace(login, className);
        if (!added && at->second != className)
            return failed(classRefusal::twoClasses(login, at->second, className));
    }
    return changed(store, [&](ClassList& list) {
        std::vector<std::string> logins;
        for (const auto& row : rows) logins.push_back(row.first);
        if (std::vector<std::string> unknown = unknownOf(store, logins); !unknown.empty())
            return unknownLogins(std::move(unknown));
        for (const auto& [login, name] : wanted) list.classOf.insert_or_assign(login, name);
        return ClassChange{};
    });
}

}  // namespace trigtest
