/*
 * Takes the program from its command line to an exit code, on the terminal or with windows. Both
 * entry points name the application and parse the arguments; text modes end in answerOnTerminal(),
 * dialog exports in saveWithDialog(), and the main window in the event loop. Each path that needs
 * records first picks a folder with chosenStore(), then checks it, then opens a RecordStore on it.
 * Failures are reported once, on stderr or through the presenter, and give exit code 1.
 */
#include "ui/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "report/exportReport.h"
#include "store/StoreError.h"
#include "store/storeDirectory.h"
#include "ui/Program.h"
#include "ui/appearance.h"
#include "ui/exportDialog.h"
#include "ui/seatLock.h"

namespace trigtest {

namespace {

// Writes UTF-8 whatever the locale is, and flushes so that the line is out at once even when the
// stream is buffered.
void printLine(std::FILE* stream, const QString& text) {
    std::fputs(qUtf8Printable(text + "\n"), stream);
    std::fflush(stream);
}

// An unset variable gives nullopt, but one set to nothing gives an empty string, so
// chooseStoreDirectory() can tell the two apart.
std::optional<std::string> environmentStoreFolder() {
    const char* value = std::getenv("TRIGTEST_STORE");
    if (!value) return std::nullopt;
    return std::string(value);
}

// The chosen folder as messages should name it: absolute, so an administrator sees which.
StoreChoice absoluteChoice(StoreChoice choice) {
    // The error_code overload reports failure without throwing; the path then stays as it was
    // given.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(choice.directory, ec);
    if (!ec) choice.directory = absolute;
    return choice;
}

// Compares the folders themselves and not their spelling, so a symbolic link to a folder equals
// that folder. A failed comparison, as when one of them does not exist, counts as different.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Every mode other than the two results exports maps to Summary, so the answer means something
// only for export modes.
Report reportOf(StartMode mode) {
    return mode == StartMode::ExportResults || mode == StartMode::ExportResultsDialog ? Report::Results
                                                                                      : Report::Summary;
}

// The terminal export: problems go to stderr with exit code 1, success gives 0. A target of "-"
// stands for standard output.
int exportToFile(const StartOptions& options) {
    StoreChoice choice;
    try {
        choice = chosenStore(options);
    } catch (const StoreError& error) {
        printLine(stderr, QString::fromStdString(error.what()));
        return 1;
    }
    // Checked before the store is opened, and only for reading, so a folder the user cannot write
    // to can still be exported from.
    if (const auto problem = storeDirectoryProblem(choice.directory, StoreAccess::Read)) {
        printLine(stderr, QString::fromStdString(storeFolderNotice(choice, *problem).text));
        return 1;
    }
    RecordStore store(choice.directory);
    const Report report = reportOf(options.mode);
    const ExportOutcome outcome = exportReport(store, report, options.target.toStdString());
    if (!outcome.ok) {
        printLine(stderr, QString::fromStdString(outcome.error));
        return 1;
    }
    const QString where = options.target == "-" ? QString("стандартный вывод") : options.target;
    const QString line = report == Report::Results
                             ? QString("Записано результатов: %1 — %2").arg(outcome.rows).arg(where)
                             : QString("Записано учеников: %1 (результатов: %2) — %3")
                                   .arg(outcome.rows)
                                   .arg(outcome.grades.total())
                                   .arg(where);
    // The table itself may be on standard output; the count must not end up inside it.
    printLine(options.target == "-" ? stderr : stdout, line);
    return 0;
}

// The chosen store folder, or nullopt once the user has been told why there is none.
std::optional<StoreChoice> chosenStoreOrNotice(const StartOptions& options, NoticePresenter& presenter) {
    try {
        return chosenStore(options);
    } catch (const StoreError& error) {
        presenter.present({error.what(), "Ошибка запуска"}, nullptr);
        return std::nullopt;
    }
}

// The same steps as exportToFile(), but problems are shown by the presenter, and the target is
// asked for in a dialog, whose result becomes the exit code.
int saveWithDialog(const StartOptions& options, NoticePresenter& presenter) {
    const std::optional<StoreChoice> choice = chosenStoreOrNotice(options, presenter);
    if (!choice) return 1;
    if (const auto problem = storeDirectoryProblem(choice->directory, StoreAccess::Read)) {
        presenter.present(storeFolderNotice(*choice, *problem), nullptr);
        return 1;
    }
    RecordStore store(choice->directory);
    return runExportDialog(reportOf(options.mode), store, presenter, chooseSaveFileWithDialog);
}

// Has to run before the Version mode is answered, which prints these two values back.
void nameApplication() {
    QCoreApplication::setApplicationName("trigtest");
    QCoreApplication::setApplicationVersion(TRIGTEST_VERSION);
}

// Help, version, exports to a file and mistakes on the command line: answered on the terminal.
int answerOnTerminal(const StartOptionsParser& parser, const StartOptions& options) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a mode is added.
    switch (options.mode) {
        case StartMode::Help:
            std::fputs(qUtf8Printable(parser.helpText()), stdout);
            return 0;
        case StartMode::Version:
            printLine(stdout, QString("%1 %2").arg(QCoreApplication::applicationName(),
                                                   QCoreApplication::applicationVersion()));
            return 0;
        case StartMode::ExportResults:
        case StartMode::ExportSummary:
            return exportToFile(options);
        case StartMode::Error:
            printLine(stderr, QString("trigtest: %1\nСправка: trigtest --help").arg(options.error));
            return 1;
        case StartMode::Windows:
        case StartMode::ExportResultsDialog:
        case StartMode::ExportSummaryDialog:
            break;
    }
    // Reached by the modes that need windows when the program was started without a display.
    printLine(stderr, "trigtest: для этого режима нужен экран.");
    return 1;
}

}  // namespace

std::optional<std::string> settingsStoreFolder() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "trigtest", "trigtest");
    const QVariant value = settings.value("store/folder");
    // A missing key is nullopt, so the next source can be tried; a key that is present with an
    // empty value is passed on as an empty string.
    if (!value.isValid()) return std::nullopt;
    // An unquoted comma makes the INI reader split the value into a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',').toStdString();
    // Any other type is read through its text form.
    return value.toString().toStdString();
}

StoreChoice chosenStore(const StartOptions& options) {
    std::optional<std::string> option;
    if (options.store) option = options.store->toStdString();
    // The three named sources are all gathered first, nullopt where nothing was given. The last
    // argument is left empty, and the directory is filled in below if the default wins.
    StoreChoice choice = chooseStoreDirectory(option, environmentStoreFolder(), settingsStoreFolder(), {});
    // Only the default needs a home folder, so it is looked up only when nothing else names one.
    if (choice.source == StoreSource::Default) choice.directory = defaultStoreLocation();
    return absoluteChoice(choice);
}

Notice storeFolderNotice(const StoreChoice& choice, const std::string& reason) {
    return {"Не удалось открыть папку с файлами программы «" + choice.directory.string() + "» (" +
                storeSourceText(choice.source) + "): " + reason + ".",
            "Ошибка запуска"};
}

std::unique_ptr<RecordStore> openStoreForWindows(const StoreChoice& choice, NoticePresenter& presenter) {
    try {
        // The default folder is asked for again through defaultStoreDirectory() and not taken from
        // the choice, and it skips the check that named folders go through.
        if (choice.source == StoreSource::Default)
            return std::make_unique<RecordStore>(defaultStoreDirectory());
        if (const auto problem = storeDirectoryProblem(choice.directory, StoreAccess::ReadWrite)) {
            presenter.present(storeFolderNotice(choice, *problem), nullptr);
            return nullptr;
        }
        auto store = std::make_unique<RecordStore>(choice.directory);
        const std::filesystem::path seat = defaultStoreDirectory();
        // With a named folder such as /srv/lab, the user's own folder becomes the seat directory.
        // If the named folder is that same folder, perhaps through a link, there is nothing to
        // separate.
        if (!sameFolder(seat, choice.directory)) store->setSeatDirectory(seat);
        return store;
    } catch (const StoreError& error) {
        // Covers a StoreError from any step above, including finding the user's own folder for a
        // named store.
        presenter.present({QString("Не удалось открыть папку с файлами программы.\n%1")
                               .arg(QString::fromStdString(error.what()))
                               .toStdString(),
                           "Ошибка запуска"},
                          nullptr);
        return nullptr;
    }
}

int runWithoutWindows(QCoreApplication& app) {
    nameApplication();
    loadQtTranslation(app);
    StartOptionsParser parser;
    return answerOnTerminal(parser, parser.parse(QCoreApplication::arguments()));
}

int runWithWindows(QApplication& app) {
    nameApplication();
    QGuiApplication::setDesktopFileName("trigtest");
    setUpAppearance(app);

    StartOptionsParser parser;
    // QApplication has taken its own options (-platform, -style) out of the list by now.
    const StartOptions options = parser.parse(QCoreApplication::arguments());
    // A display was available, but help, version, a file export or a mistake still belongs on the
    // terminal.
    if (!needsWindows(options.mode)) return answerOnTerminal(parser, options);
    MessageBoxPresenter presenter;
    // A teacher may save the results while a student works at the same seat: no seat check.
    if (options.mode != StartMode::Windows) return saveWithDialog(options, presenter);

    // Claimed before the store is chosen or opened, so a refused start leaves the records alone.
    // The claim is a local and lives until this function returns, after the event loop has ended.
    const SeatClaim seat = claimSeat(seatLockPath(), presenter);
    if (seat.refused) return 1;
    const std::optional<StoreChoice> choice = chosenStoreOrNotice(options, presenter);
    if (!choice) return 1;
    const std::unique_ptr<RecordStore> store = openStoreForWindows(*choice, presenter);
    if (!store) return 1;

    // The context only borrows the store and the presenter. Both are declared before the program,
    // so they are destroyed after it; moving them below it would leave it with dangling pointers.
    AppContext context;
    context.store = store.get();
    context.presenter = &presenter;
    Program program(context);
    program.start();
    return QApplication::exec();
}

}  // namespace trigtest
