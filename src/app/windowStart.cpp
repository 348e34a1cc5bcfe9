#include "app/windowStart.h"

#include <QApplication>
#include <QGuiApplication>

#include "app/applicationSetup.h"
#include "app/seatLock.h"
#include "app/startOptions.h"
#include "app/storeFactory.h"
#include "app/terminalStart.h"
#include "ui/AppContext.h"
#include "ui/BackgroundStep.h"
#include "ui/NoticePresenter.h"
#include "ui/Program.h"
#include "ui/TeacherWindow.h"
#include "ui/appearance.h"
#include "ui/exportDialog.h"

namespace trigtest {

namespace {

// The teacher's side of the store the options name, or no store once the user has been told
// why there is none.
TeacherStoreOpening teacherStoreOrNotice(const StartOptions& options, NoticePresenter& presenter) {
    TeacherStoreOpening opening = openTeacherStore(options);
    if (!opening.store) presenter.present(opening.refusal.value_or(Notice{}), nullptr);
    return opening;
}

int saveWithDialog(const StartOptions& options, NoticePresenter& presenter) {
    const Report report = options.mode == StartMode::ExportResultsDialog ? Report::Results : Report::Summary;
    const TeacherStoreOpening opening = teacherStoreOrNotice(options, presenter);
    if (!opening.store) return 1;
    return runExportDialog(report, *opening.store, presenter, chooseSaveFileWithDialog);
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
    const TeacherStoreOpening opening = teacherStoreOrNotice(options, presenter);
    if (!opening.store) return 1;
    return showTeacherWindow(*opening.store, options, presenter);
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
    const SeatStoreOpening opening = openSeatStore(options);
    if (!opening.store) {
        presenter.present(opening.refusal.value_or(Notice{}), nullptr);
        return 1;
    }
    return runStudentWindows(*opening.store, presenter);
}

}  // namespace trigtest
