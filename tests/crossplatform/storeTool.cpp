// Writes a fixed store through the program's own operations, or exports a store's tables, so
// that a store made by one system's build can be read by the other's and their exports compared.
//
//   trigtest_store_tool write STORE           registers a fixed class and records its tests
//   trigtest_store_tool export STORE OUTDIR   writes OUTDIR/results.csv, summary.csv and items.csv
//
// Exit status 0 on success, 1 with the reason on standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "common/utf8Path.h"
#include "lab/labAccounts.h"
#include "quiz/testAttempt.h"
#include "report/exportReport.h"
#include "store/RecordStore.h"
#include "support/testSystem.h"

namespace {

using namespace trigtest;

// Names from the whole upper half of the code page, so that every byte's mapping counts.
const RegistrationForm pupils[] = {
    {"Иванов", "Иван", "ivanov", "секрет"},   {"Ёлкина-Щукина", "Эльвира", "elka", "пароль №1"},
    {"Ґонта", "Їжак", "gonta", "«кавычки»"},  {"Ђорђевић", "Љубица", "djordje", "—"},
    {"O'Brien", "=SUM(A1)", "obrien", "p w"},
};

int fail(const std::string& what) {
    std::fprintf(stderr, "trigtest_store_tool: %s\n", what.c_str());
    return 1;
}

int writeStore(RecordStore& store) {
    for (const RegistrationForm& pupil : pupils) {
        const RegistrationOutcome outcome = registerAccount(store, pupil, HashCost::minimal());
        if (!outcome.endProgram) return fail("registration of " + pupil.login + " failed");
    }
    // Each pupil finishes as many tests as their place in the list, with grades 2 to 5 in turn,
    // at fixed times on a named PC, so that both systems write the same attempt log.
    int place = 0;
    int minute = 0;
    for (const RegistrationForm& pupil : pupils) {
        if (!logIn(store, pupil.login, pupil.password, HashCost::minimal()).openMenu)
            return fail("login of " + pupil.login + " failed");
        for (int i = 0; i <= place; ++i) {
            const AttemptStamp stamp{{2026, 9, 1 + place, 8, 30 + minute++, 15, 180}, "КАБИНЕТ-12"};
            const int variant = 1 + (i + place) % 5;
            if (!finishTest(store, variant, false, lab::sheetFor(i + place), pupil.login, [stamp] { return stamp; })
                     .graded)
                return fail("test of " + pupil.login + " was not recorded");
        }
        ++place;
    }
    return 0;
}

int exportStore(RecordStore& store, const std::string& folder) {
    for (const auto& [report, name] : {std::pair{Report::Results, "results.csv"}, std::pair{Report::Summary, "summary.csv"},
                                       std::pair{Report::Items, "items.csv"}}) {
        const ExportOutcome outcome = exportReport(store, report, utf8Of(pathFromUtf8(folder) / name));
        if (!outcome.ok) return fail(outcome.error);
    }
    // And one period's tables: the second and third day.
    const Period period{periodBound("2026-09-02", false), periodBound("2026-09-03", true)};
    for (const auto& [report, name] : {std::pair{Report::Results, "results-period.csv"},
                                       std::pair{Report::Items, "items-period.csv"}}) {
        const ExportOutcome outcome = exportReport(store, report, utf8Of(pathFromUtf8(folder) / name), period);
        if (!outcome.ok) return fail(outcome.error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = test::utf8Arguments(argc, argv);
    if (args.size() == 2 && args[0] == "write") {
        RecordStore store(pathFromUtf8(args[1]));
        return writeStore(store);
    }
    if (args.size() == 3 && args[0] == "export") {
        RecordStore store(pathFromUtf8(args[1]));
        return exportStore(store, args[2]);
    }
    std::fputs("usage: trigtest_store_tool write STORE | export STORE OUTDIR\n", stderr);
    return 2;
}
