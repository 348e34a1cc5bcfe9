/*
 * Turns a server choice into a store on the school service, for a seat or for the teacher, and
 * runs the import and server check commands. A choice passes serverChoiceProblem and then
 * caFileProblem before clientFor builds a client from it. The teacher's store must also be opened,
 * which openOnTerminal does, before the import uses its client and token. The functions that open
 * stores hand a refusal back to their caller, while the commands print the reason on standard
 * error and return an exit status.
 */
#include "app/serverEntry.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "app/console.h"
#include "common/utf8Path.h"
#include "remote/ServiceLabStore.h"
#include "remote/ServiceResultsStore.h"
#include "remote/checkServer.h"
#include "remote/importStore.h"
#include "store/StoreError.h"
#include "store/platform/machine.h"
#include "store/storeDirectory.h"

namespace trigtest {
namespace {

// Counts passwords typed at the prompt; the first open, made without one, comes on top of these.
constexpr int teacherPasswordTries = 3;

void printError(const std::string& text) {
    std::fputs((text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// The uri must parse, since the address is dereferenced without a test; both callers run
// serverChoiceProblem first.
std::unique_ptr<ServiceClient> clientFor(const ServerChoice& choice) {
    return std::make_unique<ServiceClient>(*parseServiceAddress(choice.uri).address, choice.ca);
}

// Whether the CA file named can be opened; its form is checked at the first call.
std::optional<std::string> caFileProblem(const ServerChoice& choice) {
    if (!choice.ca) return std::nullopt;
    std::ifstream in(pathFromUtf8(*choice.ca), std::ios::binary);
    if (in) return std::nullopt;
    // The message names where the path was set, so the user knows which setting to change; a
    // source other than the settings file or the environment is reported as the --store-ca
    // parameter.
    const std::string where = choice.caSource == StoreSource::Settings
                                  ? "ключ ca группы [store] файла настроек «" + choice.caSettingsFile + "»"
                              : choice.caSource == StoreSource::Environment ? "переменная окружения TRIGTEST_STORE_CA"
                                                                            : "параметр --store-ca";
    return "не удалось прочитать файл корневого сертификата «" + *choice.ca + "» (его задаёт " + where + ")";
}

// How far the move has come, a line every tenth of it: hashing a class's passwords in the clear
// takes a while.
class ConsoleProgress {
public:
    // Prints when the whole tenth changes. With a total of 40, done = 3 gives 0 and stays silent,
    // 4 gives 1 and prints, 5 to 7 stay silent. A zero total returns first, as it would divide by
    // zero.
    void operator()(std::size_t done, std::size_t total) {
        if (total == 0) return;
        const std::size_t tenth = done * 10 / total;
        if (tenth == m_tenth && done != total) return;
        // The finished count passes the test above even when its tenth was already shown, so this
        // flag keeps a repeated last call from printing again.
        if (done == total && m_finished) return;
        m_tenth = tenth;
        m_finished = done == total;
        std::fputs(("Подготовлено и перенесено: " + std::to_string(done) + " из " + std::to_string(total) + "\n").c_str(),
                   stdout);
        std::fflush(stdout);
    }

private:
    std::size_t m_tenth = 0;
    bool m_finished = false;
};

// Returns the concrete type because the import needs client() and token(), which it calls on this
// store; openTeacherServerStore hands the same object out as a plain ResultsStore.
std::unique_ptr<ServiceResultsStore> openTeacherService(const ServerChoice& choice, std::string& refusal) {
    std::optional<std::string> problem = serverChoiceProblem(choice, ServerRole::Teacher);
    if (!problem) problem = caFileProblem(choice);
    if (problem) {
        refusal = serverChoiceNotice(choice, *problem).text;
        return nullptr;
    }
    return std::make_unique<ServiceResultsStore>(clientFor(choice));
}

// The chosen server for a command of its own, or nullopt once the reason is printed.
std::optional<ServerChoice> commandServer(const StartOptions& options, ServerRole role) {
    try {
        return commandLineServer(options.server.toStdString(), options, role);
    } catch (const StoreChoiceError& error) {
        printError(error.what());
        return std::nullopt;
    }
}

}  // namespace

ServerSeatOpening openServerSeat(const ServerChoice& choice) {
    ServerSeatOpening opening;
    // The CA file is tried only once the choice itself has passed, so one problem is reported at a
    // time. The result holds either a refusal or a store.
    std::optional<std::string> problem = serverChoiceProblem(choice, ServerRole::Seat);
    if (!problem) problem = caFileProblem(choice);
    if (problem) {
        opening.refusal = serverChoiceNotice(choice, *problem);
        return opening;
    }
    // The seat is named in the service's records as in a folder's attempt log.
    opening.store = std::make_unique<ServiceLabStore>(clientFor(choice), platform::computerName());
    return opening;
}

std::unique_ptr<ResultsStore> openTeacherServerStore(const ServerChoice& choice, std::string& refusal) {
    return openTeacherService(choice, refusal);
}

bool openOnTerminal(ResultsStore& store) {
    // Opening without an argument shows whether a password is needed at all; the loop below is
    // entered only if it is.
    TeacherLogin opened = store.open();
    // The variable's password is the one meant: a wrong one is told, not asked again.
    const bool fromEnvironment = teacherPasswordFromEnvironment().has_value();
    // Asks only while a typed password could still help: a failure of another kind ends the loop
    // at once. After a wrong password its error is printed before the next prompt, and the error
    // of the last try is left for the code after the loop, so each is shown once.
    for (int tries = 0; !opened.ok && opened.passwordNeeded && !fromEnvironment && inputIsTerminal() &&
                        tries < teacherPasswordTries;
         ++tries) {
        if (tries > 0) printError(opened.error);
        std::optional<std::string> typed = readHiddenLine("Пароль учителя для сервера школы: ");
        if (!typed) break;
        opened = store.open(*typed);
        std::fill(typed->begin(), typed->end(), '\0');
    }
    if (opened.ok) return true;
    // With no terminal to ask on, the store's own error would not tell the user what to do, so the
    // message names the variable to set.
    if (opened.passwordNeeded && !fromEnvironment && !inputIsTerminal()) {
        printError("Для входа на сервер школы нужен пароль учителя. Программа запущена не из терминала, поэтому "
                   "пароль не спрошен: задайте его переменной окружения TRIGTEST_TEACHER_PASSWORD.");
    } else {
        printError(opened.error);
    }
    return false;
}

int runImportStore(const StartOptions& options) {
    const std::optional<ServerChoice> choice = commandServer(options, ServerRole::Teacher);
    if (!choice) return 1;
    // openTeacherService repeats these two checks; making them here first lets the message say
    // that the import was not carried out, and reports a bad choice before the folder is looked
    // at.
    std::optional<std::string> problem = serverChoiceProblem(*choice, ServerRole::Teacher);
    if (!problem) problem = caFileProblem(*choice);
    if (problem) {
        printError("Перенос не выполнен: " + *problem + ".");
        return 1;
    }
    const std::filesystem::path folder = pathFromUtf8(options.importFolder.toStdString());
    // The folder is checked before the service is opened, so a mistyped path is reported without
    // asking for the teacher's password.
    if (const auto unreadable = storeDirectoryProblem(folder, StoreAccess::Read)) {
        printError("Не удалось открыть папку «" + options.importFolder.toStdString() + "»: " + *unreadable + ".");
        return 1;
    }
    std::string refusal;
    const std::unique_ptr<ServiceResultsStore> service = openTeacherService(*choice, refusal);
    if (!service) {
        printError(refusal);
        return 1;
    }
    if (!openOnTerminal(*service)) return 1;
    try {
        std::fputs(("Перенос папки «" + utf8Of(folder) + "» на сервер школы " +
                    parseServiceAddress(choice->uri).address->text() + "…\n")
                       .c_str(),
                   stdout);
        // Passed by std::ref so that the calls update this one object; a copy would carry its own
        // m_tenth and m_finished.
        ConsoleProgress progress;
        const ImportSummary summary =
            importStore(folder, service->client(), service->token(), std::ref(progress));
        std::string text = "Перенесено на сервер школы: учётных записей " + std::to_string(summary.accounts) +
                           ", результатов " + std::to_string(summary.results) + " (с подробностями попыток: " +
                           std::to_string(summary.withDetails) + " из всех результатов папки).\n";
        // This line and the three after it appear only for counts above zero, so a plain import
        // prints just the main line.
        if (summary.accountsKnown > 0)
            text += "Учётные записи с логинами, которые уже были на сервере, оставлены как были: " +
                    std::to_string(summary.accountsKnown) + ".\n";
        if (summary.resultsKnown > 0)
            text += "Результаты, перенесённые из этой папки раньше, не перенесены второй раз: " +
                    std::to_string(summary.resultsKnown) + ".\n";
        if (summary.duplicateLogins > 0)
            text += "Не перенесены повторные учётные записи с тем же логином: " +
                    std::to_string(summary.duplicateLogins) + ".\n";
        if (summary.resultsLeftBehind > 0)
            text += "Не перенесены результаты без учётной записи или без оценки: " +
                    std::to_string(summary.resultsLeftBehind) + ".\n";
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        return 0;
    } catch (const ServiceError& error) {
        // Handlers are tried in order, so the general one stands last and gets what the two
        // specific ones did not match. After any of them the function goes on to return 1.
        printError(std::string("Перенос не закончен: ") + error.what() +
                   " Части, которые сервер уже принял, на нём остались; запустите перенос ещё раз, чтобы "
                   "перенести остальное.");
    } catch (const StoreError& error) {
        printError(std::string("Не удалось прочитать папку: ") + error.what());
    } catch (const std::exception& error) {
        printError(std::string("Перенос не выполнен: ") + error.what());
    }
    return 1;
}

int runCheckServer(const StartOptions& options) {
    const std::optional<ServerChoice> choice = commandServer(options, ServerRole::Seat);
    if (!choice) return 1;
    // The address and CA go on as given, without the caFileProblem test the import makes, and the
    // result of checkServer becomes the exit status.
    const int status = checkServer(choice->uri, choice->ca, TRIGTEST_VERSION, std::cout);
    std::cout.flush();
    return status;
}

}  // namespace trigtest
