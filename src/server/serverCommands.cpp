/*
 * Runs the administrator's console commands: isServerCommand recognises such a command line, and
 * runServerCommand checks its shape, does the set-up or the import, and reports in Russian.
 * Results go to `out`, while warnings, errors and the usage text go to `err`. Failures below
 * arrive as exceptions and are turned into an exit status here.
 */
#include "server/serverCommands.h"

#include <cstdlib>
#include <exception>
#include <optional>

#include "common/utf8Path.h"
#include "server/importStore.h"
#include "server/serverSetup.h"

namespace trigtest {
namespace {

constexpr const char* usage =
    "Использование:\n"
    "  trigtest --setup-server URI\n"
    "  trigtest --import-store ПАПКА --server URI\n"
    "URI — строка подключения libpq владельца базы, например\n"
    "  postgresql://владелец@сервер/база?sslmode=verify-full&sslrootcert=/путь/root.crt\n";

// Takes the word after the first occurrence of the option. An option standing last has no value
// and gives nullopt, as does an empty list, because i + 1 is compared and size() - 1 would wrap
// around.
std::optional<std::string> valueAfter(const std::vector<std::string>& arguments, const std::string& option) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option) return arguments[i + 1];
    }
    return std::nullopt;
}

}  // namespace

// Looks for the option alone, not its value, so an incomplete command still comes here and gets
// the usage text.
bool isServerCommand(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--setup-server" || argument == "--import-store") return true;
    }
    return false;
}

int runServerCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const auto setup = valueAfter(arguments, "--setup-server");
    const auto folder = valueAfter(arguments, "--import-store");
    const auto server = valueAfter(arguments, "--server");
    // The exact count rejects stray words: "--setup-server URI extra" has three and prints the
    // usage. The import needs two pairs, in either order. As the counts differ, both flags cannot
    // be true at once.
    const bool setupLine = setup && arguments.size() == 2;
    const bool importLine = folder && server && arguments.size() == 4;
    if (!setupLine && !importLine) {
        err << usage;
        return 2;
    }
    try {
        if (setupLine) {
            SetupOptions options;
            // Given only through the environment: a command line is visible to every user.
            if (const char* teacher = std::getenv("TRIGTEST_TEACHER_PASSWORD"); teacher && *teacher) {
                options.teacherPassword = teacher;
            }
            const SetupResult result = setUpServer(*setup, options);
            out << "Сервер школы готов. Строка подключения для компьютеров класса "
                   "(параметр --store или настройки программы):\n"
                << result.labUri << "\n";
            // Warnings do not change the exit status: the set-up is already committed when they
            // are printed.
            for (const std::string& warning : result.warnings) err << "Внимание: " << warning << "\n";
            if (!options.teacherPassword) {
                out << "Пароль роли учителя (trigtest_teacher) не изменён; задайте его, например, командой "
                       "\\password trigtest_teacher в psql.\n";
            }
            return 0;
        }
        const ImportSummary summary = importStore(pathFromUtf8(*folder), *server);
        // Reached only after importStore has committed, so the counts describe what the server now
        // holds from this run. Records left behind are reported below, but the status is still 0.
        out << "Перенесено на сервер школы: учётных записей " << summary.accounts << ", результатов "
            << summary.results << ".\n";
        if (summary.duplicateLogins > 0) {
            out << "Не перенесены повторные учётные записи с тем же логином: " << summary.duplicateLogins << ".\n";
        }
        if (summary.resultsLeftBehind > 0) {
            out << "Не перенесены результаты без учётной записи или без оценки: " << summary.resultsLeftBehind
                << ".\n";
        }
        return 0;
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return 1;
    }
}

}  // namespace trigtest
