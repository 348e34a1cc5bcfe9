#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/RecordStore.h"
#include "store/storeFiles.h"

namespace trigtest {

// Which class each student is in, kept in a file of its own beside the eight: older copies of
// the program never open it, and a store without it has every student in no class.
// Pairs of lines, a login and its class, like the results log; the file is always written
// whole, so a student is in one class at most.
inline constexpr const char* classesFile = files::classes;
// "7А", "10В", "11 мат": short names, as a class journal heads its page.
inline constexpr std::size_t classNameMaxCharacters = 16;

struct ClassList {
    std::map<std::string, std::string, std::less<>> classOf;  // login → class
    // Lines that fit no pair: a login without its class, a name no class may have, a login twice.
    std::size_t leftOut = 0;

    // The class of a login; empty for none.
    std::string_view of(std::string_view login) const;
    // The names in use, sorted.
    std::vector<std::string> names() const;
};

// Why a class may not be so named (Russian), or nullopt. Blanks at either end are no part of it.
std::optional<std::string> classNameProblem(std::string_view name);
// The name with blanks at either end dropped.
std::string trimmedClassName(std::string_view name);

// Under the shared lock. A missing file holds no classes; a damaged pair is left out and counted.
ClassList readClasses(RecordStore& store);

// The refusals of a change, in the words every store that keeps classes gives them.
namespace classRefusal {
// "Нет ученика с логином «a». Классы не изменены." (at most ten named, then how many more).
std::string unknownLogins(const std::vector<std::string>& logins);
std::string noSuchClass(std::string_view name);
// A row of a class list whose class may not be so named.
std::string badName(std::string_view login, std::string_view problem);
std::string twoClasses(std::string_view login, std::string_view first, std::string_view second);
}  // namespace classRefusal

// What a change to the classes did: nothing at all when `error` is set.
struct ClassChange {
    bool changed = false;
    std::string error;  // Russian
    std::vector<std::string> unknownLogins;
};

// Puts the students into the class (an empty name takes them out of any), under the exclusive
// lock. Logins with no account are refused, and then nothing changes.
ClassChange assignClass(RecordStore& store, const std::vector<std::string>& logins, std::string_view name);
// Every student of `from` goes to `to`; a `to` already in use merges the two.
ClassChange renameClass(RecordStore& store, std::string_view from, std::string_view to);
// Its students are left in no class.
ClassChange removeClass(RecordStore& store, std::string_view name);

// A class list as a teacher keeps it in a spreadsheet: "Логин;Класс" rows, the heading optional,
// UTF-8 (with or without its mark) or Windows-1251, CR LF or LF.
struct ClassListFile {
    std::vector<std::pair<std::string, std::string>> rows;  // login, class, in UTF-8
    std::string error;                                      // Russian; rows empty then
};
ClassListFile parseClassListFile(std::string_view bytes);

// All of the rows or none: unknown logins, a bad class name or a login given two classes
// refuse the whole list.
ClassChange importClasses(RecordStore& store, const std::vector<std::pair<std::string, std::string>>& rows);

}  // namespace trigtest
