#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace trigtest::bench {

// What a student does at a seat, in order; each is timed on its own.
inline const std::vector<std::string> seatOperations{"login", "start", "finish", "grades", "logout"};

// One copy of the program at a seat, started by the benchmark as a process of its own:
//   service URL CA LOGIN ROUNDS OUT        against the school service, as a lab's PC reaches it
//   folder STORE SEAT LOGIN HASH ROUNDS OUT
//                                          against a store folder, fam.erm in SEAT, Argon2id
//                                          at the program's cost (HASH interactive) or the
//                                          lowest (minimal)
// It registers LOGIN, writes 'r' and waits for its standard input to end (so that all copies
// start at one moment), then does ROUNDS times what a student does: log in, start a test,
// finish it, list the grades, log out. OUT receives each operation's times in milliseconds.
// Returns the exit status: 0, or 1 when an operation failed (the reason on standard error).
int runSeatCopy(const std::vector<std::string>& arguments);

struct CopiesOutcome {
    std::map<std::string, std::vector<double>> milliseconds;  // by operation, every copy's
    int failedCopies = 0;
    std::string error;  // set when the copies could not be run at all
};

// Starts `program --seat ARGS` once for every entry of `copies`, all at one moment, and
// gathers their times (`work` is a folder for their output).
CopiesOutcome runCopies(const std::filesystem::path& program,
                        const std::vector<std::vector<std::string>>& copies,
                        const std::filesystem::path& work);

}  // namespace trigtest::bench
