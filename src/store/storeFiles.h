#pragma once

#include <array>

// Names of the store files; the directory is the RecordStore's.
namespace trigtest::files {

inline constexpr const char* accountCounter = "kontrolk.erm";
inline constexpr const char* logins = "formlogin.erm";
inline constexpr const char* passwords = "formpassw.erm";
inline constexpr const char* surnames = "formfamil.erm";
inline constexpr const char* firstNames = "formimja.erm";
inline constexpr const char* currentUser = "fam.erm";
inline constexpr const char* resultCounter = "kol.erm";
inline constexpr const char* results = "itog.erm";

// The four account files: line i of each belongs to account i.
inline constexpr std::array<const char*, 4> accountFiles{logins, passwords, surnames, firstNames};

inline constexpr const char* all[] = {accountCounter, logins,      passwords,     surnames,
                                      firstNames,     currentUser, resultCounter, results};

// Beside the eight, which older copies of the program never open: the students' classes. It is
// replaced whole, so a crash may leave its temporary like theirs.
inline constexpr const char* classes = "klassy.erm";
inline constexpr const char* replacedBesideThem[] = {classes};

}  // namespace trigtest::files
