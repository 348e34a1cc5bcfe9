#include "app/windowStart.h"

#include <QApplication>
#include <QGuiApplication>

#include <stdexcept>
#include "app/applicationSetup.h"
#include "app/seatLock.h"
#include "app/serverEntry.h"
#include "app/startOptions.h"
#include "app/storeChoice.h"
#include "app/terminalStart.h"
#include "lab/FolderLabStore.h"
#include "lab/FolderResultsStore.h"
#include "ui/AppContext.h"
#include "ui/BackgroundStep.h"
#include "ui/NoticePresenter.h"
#include "ui/Program.h"
#include "ui/TeacherWindow.h"
#include "ui/appearance.h"
#include "ui/exportDialog.h"

namespace trigtest {

namespace {

// The chosen store folder, or nullopt once the user has been told why there is none.
std::optional<StoreChoice> chosenStoreOrNotice(const StartOptions& options, NoticePresenter& presenter) {
    try {
        return chosenStore(options);
    } catch (const std::runtime_error& error) {  // StoreError or StoreChoiceError
        presenter.present({error.what(), "Ошибка запуска"}, nullptr);
        return std::nullopt;
    }
}

// The chosen store folder if it can be read, or nullopt once the user has been told why not.
std::optional<StoreChoice> readableStoreOrNotice(const StartOptions& options, NoticePresenter& presenter) {
    std::optional<StoreChoice> choice = chosenStoreOrNotice(options, presenter);
    if (!choice) return std::nullopt;
    if (const auto problem = storeDirectoryProblem(choice->directory, StoreAccess::Read)) {
        presenter.present(storeFolderNotice(*choice, *problem), nullptr);
        return std::nullopt;
    }
    return choice;
}

// The teacher's side of the school server the start-up was pointed at, or nullptr once the user has been
// told why there is none; nullptr and nothing told when the store is a folder.
std::unique_ptr<ResultsStore> teacherServerOrNotice(const StartOptions& options, NoticePresenter& presenter,
                                                    bool& refused) {
    refused = false;
    std::optional<ServerChoice> choice;
    try {
        choice = chosenServer(options, ServerRole::Teacher);
    } catch (const StoreChoiceError& error) {
        refused = true;
        presenter.present({error.what(), "Ошибка запуска"}, nullptr);
        return nullptr;
    }
    if (!choice) return nullptr;
    std::string refusal;
    std::unique_ptr<ResultsStore> server = openTeacherServerStore(*choice, refusal);
    if (!server) {
        refused = true;
        presenter.present({refusal, "Ошибка запуска"}, nullptr);
    }
    return server;
}

int saveWithDialog(const StartOptions& options, NoticePresenter& presenter) {
    const Report report = options.mode == StartMode::ExportResultsDialog ? Report::Results : Report::Summary;
    bool refused = false;
    if (const std::unique_ptr<ResultsStore> server = teacherServerOrNotice(options, presenter, refused))
        return runExportDialog(report, *server, presenter, chooseSaveFileWithDialog);
    if (refused) return 1;
    const std::optional<StoreChoice> choice = readableStoreOrNotice(options, presenter);
    if (!choice) return 1;
    RecordStore store(choice->directory);
    return runExportDialog(report, store, presenter, chooseSaveFileWithDialog);
}

int showTeacherWindow(ResultsStore& store, const StartOptions& options, NoticePresenter& presenter) {
    int code = 0;
    {
        TeacherWindow window(store, presenter);
        if (options.period.limited()) window.setPeriod(options.period);
        window.show();
        code = QApplication::exec();
    }
    BackgroundStep::waitForStoreSteps();
    return code;
}

// The student's windows on the seat's store, whichever it is, until the program ends.
int runStudentWindows(LabStore& lab, NoticePresenter& presenter) {
    AppContext context;
    context.lab = &lab;
    context.presenter = &presenter;
    Program program(context);
    program.start();
    const int code = QApplication::exec();
    // A store step still running uses the store, which goes after this returns.
    BackgroundStep::waitForStoreSteps();
    return code;
}

// The teacher's window reads the store and nothing else: no seat, no login, no write.
int openTeacherWindow(const StartOptions& options, NoticePresenter& presenter) {
    bool refused = false;
    if (const std::unique_ptr<ResultsStore> server = teacherServerOrNotice(options, presenter, refused))
        return showTeacherWindow(*server, options, presenter);
    if (refused) return 1;
    const std::optional<StoreChoice> choice = readableStoreOrNotice(options, presenter);
    if (!choice) return 1;
    RecordStore records(choice->directory);
    FolderResultsStore store(records);
    return showTeacherWindow(store, options, presenter);
}

}  // namespace

int runWithWindows(QApplication& app) {
    nameApplication();
    QGuiApplication::setDesktopFileName("trigtest");
    loadQtTranslation(app);
    setUpAppearance();

    StartOptionsParser parser;
    // QApplication has taken its own options (-platform, -style) out of the list by now.
    const StartOptions options = parser.parse(QCoreApplication::arguments());
    if (!needsWindows(options.mode)) return answerOnTerminal(parser, options);
    MessageBoxPresenter presenter;
    // A teacher may look at or save the results while a student works at the same seat: no seat check.
    if (options.mode == StartMode::Teacher) return openTeacherWindow(options, presenter);
    if (options.mode != StartMode::Windows) return saveWithDialog(options, presenter);

    const SeatClaim seat = claimSeat(seatLockPath());
    if (seat.refusal) {
        presenter.present(*seat.refusal, nullptr);
        return 1;
    }
    // A school service keeps no file on the seat: the login is the service's session, held in
    // memory for as long as this copy runs; the seat's lock above still lets one copy run.
    std::optional<ServerChoice> server;
    try {
        server = chosenServer(options, ServerRole::Seat);
    } catch (const StoreChoiceError& error) {
        presenter.present({error.what(), "Ошибка запуска"}, nullptr);
        return 1;
    }
    if (server) {
        const ServerSeatOpening seatOnServer = openServerSeat(*server);
        if (!seatOnServer.store) {
            presenter.present(seatOnServer.refusal.value_or(Notice{}), nullptr);
            return 1;
        }
        return runStudentWindows(*seatOnServer.store, presenter);
    }
    const std::optional<StoreChoice> choice = chosenStoreOrNotice(options, presenter);
    if (!choice) return 1;
    const StoreOpening opening = openStoreForWindows(*choice);
    if (!opening.store) {
        presenter.present(opening.refusal.value_or(Notice{}), nullptr);
        return 1;
    }
    // This copy holds the seat, so a login replace left half done here is a dead copy's.
    opening.store->removeSeatLeftovers();

    FolderLabStore lab(*opening.store);
    return runStudentWindows(lab, presenter);
}

}  // namespace trigtest
