// One copy of the program in a computer lab, driven from the command line: the lab tests start
// several of these on one store folder at once. Hashes use the minimal cost.
//
//   trigtest_lab_helper [--sync] [--lock-timeout-ms N] MODE ARGS...
//     register STORE PREFIX COUNT     registers PREFIX0 .. PREFIX<COUNT-1>
//     register-one STORE LOGIN PASSWORD
//     finish STORE SEAT LOGIN COUNT   logs LOGIN in on SEAT, then finishes COUNT tests
//     hold STORE                      takes the exclusive lock, half-writes an account, waits
//     finish-until STORE SEAT LOGIN STOPFILE
//                                     logs LOGIN in on SEAT, then finishes tests back to back
//                                     until STOPFILE exists
//     start STORE SEAT LOGIN COUNT    logs LOGIN in on SEAT, then begins COUNT attempts through the
//                                     folder store, attempt i at variant i % 5 + 1 stamped minute
//                                     i / 60, second i % 60, and finishes the even ones
//     read STORE LOGIN STOPFILE       looks LOGIN up back to back until STOPFILE exists
//     read-times STORE LOGIN COUNT    looks LOGIN up COUNT times back to back
//
// --sync: write one byte to standard output when ready, then wait for standard input to end,
// so that the test can start all copies at the same moment.
// Exit status: 0 when every operation succeeded, 3 when a registration was refused because
// the login is taken, 1 for any other failure (the reason goes to standard error).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "common/utf8Path.h"
#include "lab/FolderLabStore.h"
#include "lab/labAccounts.h"
#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "support/testSystem.h"

namespace {

using namespace trigtest;

constexpr int failed = 1;
constexpr int loginTaken = 3;

void signalReady() {
    if (std::fputc('r', stdout) == EOF || std::fflush(stdout) != 0) std::perror("ready");
}

void waitForStart() {
    signalReady();
    while (std::fgetc(stdin) != EOF) {
    }
}

bool registered(const RegistrationOutcome& outcome) {
    return outcome.endProgram && outcome.notice && outcome.notice->title == "Регистрация успешно закончена";
}

int registerMany(RecordStore& store, const std::string& prefix, int count) {
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::string login = prefix + std::to_string(i);
        const RegistrationOutcome outcome = registerAccount(store, lab::formFor(login), HashCost::minimal());
        if (!registered(outcome)) {
            ++failures;
            std::fprintf(stderr, "%s: %s\n", login.c_str(),
                         outcome.notice ? outcome.notice->text.c_str() : "?");
        }
    }
    return failures == 0 ? 0 : failed;
}

int registerOne(RecordStore& store, const std::string& login, const std::string& password) {
    RegistrationForm form = lab::formFor(login);
    form.password = password;
    const RegistrationOutcome outcome = registerAccount(store, form, HashCost::minimal());
    if (registered(outcome)) return 0;
    if (outcome.notice && outcome.notice->text == "Такой ЛОГИН уже есть") return loginTaken;
    std::fprintf(stderr, "%s: %s\n", login.c_str(), outcome.notice ? outcome.notice->text.c_str() : "?");
    return failed;
}

// Finishes `count` tests, or back to back until the stop file exists when it is given.
int finishMany(RecordStore& store, const std::string& login, int count, const std::string& stopFile = {}) {
    const LoginOutcome in = logIn(store, login, lab::passwordOf(login), HashCost::minimal());
    if (!in.openMenu) {
        std::fprintf(stderr, "%s: login failed%s%s\n", login.c_str(), in.notice ? ": " : "",
                     in.notice ? in.notice->text.c_str() : "");
        return failed;
    }
    int failures = 0;
    std::error_code ignored;
    for (int i = 0; stopFile.empty() ? i < count : !std::filesystem::exists(pathFromUtf8(stopFile), ignored);
         ++i) {
        const FinishOutcome outcome = finishTest(store, 1, false, lab::sheetFor(i), in.student);
        if (!outcome.graded) {
            ++failures;
            std::fprintf(stderr, "%s #%d: %s\n", login.c_str(), i, outcome.notice.text.c_str());
        }
    }
    return failures == 0 ? 0 : failed;
}

// Each attempt's start and finish through the seat's store, as the windows make them.
int startMany(RecordStore& store, const std::string& login, int count) {
    const LoginOutcome in = logIn(store, login, lab::passwordOf(login), HashCost::minimal());
    if (!in.openMenu) {
        std::fprintf(stderr, "%s: login failed\n", login.c_str());
        return failed;
    }
    int i = 0;
    FolderLabStore seat(
        store, [&i] { return lab::uniformFor(i % variantCount + 1); }, HashCost::minimal(),
        [&i] {
            return AttemptStamp{{2026, 12, 31, 9, i / 60, i % 60, 180}, "pc"};
        });
    int failures = 0;
    for (; i < count; ++i) {
        const StartedAttempt attempt = seat.startAttempt(in.student);
        if (!attempt.drawn || attempt.drawn->number != i % variantCount + 1) {
            ++failures;
            std::fprintf(stderr, "%s #%d: %s\n", login.c_str(), i,
                         attempt.notice ? attempt.notice->text.c_str() : "?");
            continue;
        }
        if (i % 2 != 0) continue;
        const FinishOutcome outcome = seat.finishAttempt(attempt, false, lab::sheetFor(i), in.student);
        if (!outcome.graded) {
            ++failures;
            std::fprintf(stderr, "%s #%d: %s\n", login.c_str(), i, outcome.notice.text.c_str());
        }
    }
    return failures == 0 ? 0 : failed;
}

bool lookedUp(RecordStore& store, const std::string& login) {
    const LoginLookup lookup = lookUpLogin(store, login);
    if (lookup.entry) return true;
    std::fprintf(stderr, "%s: lookup failed%s%s\n", login.c_str(), lookup.outcome.notice ? ": " : "",
                 lookup.outcome.notice ? lookup.outcome.notice->text.c_str() : "");
    return false;
}

// A reader that never pauses: a teacher's scheduled exports, students at the login window.
int readUntil(RecordStore& store, const std::string& login, const std::string& stopFile) {
    std::error_code ignored;
    long lookups = 0;
    do {
        if (!lookedUp(store, login)) return failed;
        ++lookups;
    } while (!std::filesystem::exists(pathFromUtf8(stopFile), ignored));
    return lookups > 0 ? 0 : failed;
}

int readTimes(RecordStore& store, const std::string& login, int count) {
    for (int i = 0; i < count; ++i) {
        if (!lookedUp(store, login)) return failed;
    }
    return 0;
}

// Killed while it waits: what a copy leaves when the PC is switched off mid-registration.
[[noreturn]] void hold(RecordStore& store) {
    const StoreLock lock = store.lockExclusive();
    store.appendValue(files::logins, "halfway");
    store.appendValue(files::passwords, "halfway");
    signalReady();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

int usage() {
    std::fputs("usage: trigtest_lab_helper [--sync] [--lock-timeout-ms N] MODE ARGS...\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = test::utf8Arguments(argc, argv);
    bool sync = false;
    std::chrono::milliseconds lockTimeout(60000);
    while (!args.empty() && args.front().starts_with("--")) {
        if (args.front() == "--sync") {
            sync = true;
            args.erase(args.begin());
        } else if (args.front() == "--lock-timeout-ms" && args.size() > 1) {
            lockTimeout = std::chrono::milliseconds(std::stoll(args[1]));
            args.erase(args.begin(), args.begin() + 2);
        } else {
            return usage();
        }
    }
    if (args.size() < 2) return usage();
    const std::string& mode = args[0];
    RecordStore store(pathFromUtf8(args[1]));
    store.setLockTimeout(lockTimeout);

    if (mode == "register" && args.size() == 4) {
        if (sync) waitForStart();
        return registerMany(store, args[2], std::stoi(args[3]));
    }
    if (mode == "register-one" && args.size() == 4) {
        if (sync) waitForStart();
        return registerOne(store, args[2], args[3]);
    }
    if (mode == "finish" && args.size() == 5) {
        store.setSeatDirectory(pathFromUtf8(args[2]));
        if (sync) waitForStart();
        return finishMany(store, args[3], std::stoi(args[4]));
    }
    if (mode == "start" && args.size() == 5) {
        store.setSeatDirectory(pathFromUtf8(args[2]));
        if (sync) waitForStart();
        return startMany(store, args[3], std::stoi(args[4]));
    }
    if (mode == "finish-until" && args.size() == 5) {
        store.setSeatDirectory(pathFromUtf8(args[2]));
        if (sync) waitForStart();
        return finishMany(store, args[3], 0, args[4]);
    }
    if (mode == "read-times" && args.size() == 4) {
        if (sync) waitForStart();
        return readTimes(store, args[2], std::stoi(args[3]));
    }
    if (mode == "read" && args.size() == 4) {
        if (sync) waitForStart();
        return readUntil(store, args[2], args[3]);
    }
    if (mode == "hold" && args.size() == 2) hold(store);
    return usage();
}
