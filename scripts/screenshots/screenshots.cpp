// Builds each window on a throw-away store with the content a student would see, and
// writes what it shows to form1.png ... form4.png and teacher.png in the folder given (default "docs").

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <string>

#include "accounts/registerAccount.h"
#include "app/applicationSetup.h"
#include "lab/FolderLabStore.h"
#include "store/RecordStore.h"
#include "support/TempDir.h"
#include "ui/AppContext.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/TeacherWindow.h"
#include "ui/appearance.h"
#include <QComboBox>
#include <QTableView>
#include <random>
#include "quiz/testAttempt.h"

using namespace trigtest;

namespace {

const char* const studentLogin = "ivanova";
const char* const studentPassword = "sosna42";

// The pictures must not wait on message boxes.
class SilentPresenter : public NoticePresenter {
public:
    // Returning at once keeps a window's call from opening a modal box, which would block the
    // click in press before its second wait began.
    void present(const Notice&, QWidget*) override {}
};

// A missing child, or one of another type, ends the program through qFatal, so callers use the
// pointer unchecked.
template <typename T>
T* child(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("%s has no %s", qPrintable(window->objectName()), name);
    return widget;
}

void type(QWidget* window, const char* name, const QString& text) {
    // keyClicks knows only ASCII keys; the surnames are Cyrillic.
    child<QLineEdit>(window, name)->setText(text);
}

// Clicks a button and returns once it is enabled again. Both waits run the event loop, which lets
// results from the workers reach the window.
void press(QWidget* window, const char* name) {
    auto* button = child<QAbstractButton>(window, name);
    // Store steps and hashes run on workers; the buttons wait until each outcome is shown, and
    // a new test window waits for the login it belongs to.
    const auto ready = [button] { return button->isEnabled(); };
    if (!QTest::qWaitFor(ready)) qFatal("%s never became ready", name);
    QTest::mouseClick(button, Qt::LeftButton);
    // mouseClick delivers its events before it returns, so a button disabled by its own handler is
    // already disabled here. One that was never disabled passes at once.
    if (!QTest::qWaitFor(ready)) qFatal("%s did not finish", name);
}

// Shows the window and writes its picture. Gives false when the window is not exposed in time or
// the file cannot be written.
bool save(QWidget* window, const QDir& folder, const char* file) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return false;
    // Layout and paint events still queued are handled before the picture is taken.
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(file));
    // grab renders the widget itself, not the screen, so windows lying over it do not show.
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    loadQtTranslation(app);
    setUpAppearance();
    // QApplication has already taken its own options, such as -platform, out of argc and argv, so
    // the first argument left is the folder.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    // The path "." makes the folder itself with any missing parents, and succeeds when it is
    // already there.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }

    // Locals are destroyed in reverse order, so this folder object outlives the store, the lab and
    // the windows declared after it.
    test::TempDir scratch;
    RecordStore store(scratch.path());
    const HashCost hashCost = HashCost::minimal();
    // Variant 1.
    FolderLabStore lab(store, [] { return 0.1f; }, hashCost);
    SilentPresenter presenter;
    AppContext context;
    context.lab = &lab;
    context.presenter = &presenter;
    context.endProgram = [] {};

    // Has to precede both the login, which types these credentials, and the second registration,
    // which needs the login to be taken.
    registerAccount(store, {"Иванова", "Мария", studentLogin, studentPassword}, hashCost);

    bool ok = true;

    Form1 login(context);
    type(&login, "txt1", QString::fromLatin1(studentLogin));
    type(&login, "txt2", QString::fromLatin1(studentPassword));
    press(&login, "d1");
    // save stands left of &&, so it runs even after an earlier failure. One lost picture does not
    // stop the others, and ok carries the failure to the exit code.
    ok = save(&login, folder, "form1.png") && ok;

    // A second student picks a login that is taken: the marks show "?" beside it.
    Form2 registration(context);
    type(&registration, "t1", QStringLiteral("Петров"));
    type(&registration, "t2", QStringLiteral("Алексей"));
    type(&registration, "t3", QString::fromLatin1(studentLogin));
    type(&registration, "t4", QStringLiteral("berjoza7"));
    press(&registration, "Command55");
    ok = save(&registration, folder, "form2.png") && ok;

    auto* test = new Form3(context, lab.startAttempt(studentLogin), studentLogin);
    press(test, "cmd1");
    ok = save(test, folder, "form3.png") && ok;
    // The picture is taken before closing, and the pointer is not used afterwards.
    test->close();

    // A result is two values in itog.erm, the login and then the grade. Three grades append six
    // values, and the counter in kol.erm is then set to 3 to agree with them.
    for (const char* grade : {"4", "5", "3"}) {
        store.appendValue("itog.erm", studentLogin);
        store.appendValue("itog.erm", grade);
    }
    store.replaceFile("kol.erm", {StoreValue{3LL}});
    Form4 menu(context, studentLogin);
    press(&menu, "Command2");
    ok = save(&menu, folder, "form4.png") && ok;

    // A class of twelve over a week of lessons, for the teacher's window.
    test::TempDir classScratch;
    RecordStore classStore(classScratch.path());
    const char* const surnames[] = {"Иванова", "Петров",  "Сидорова", "Кузнецов", "Смирнова", "Попов",
                                    "Волкова", "Соколов", "Лебедева", "Козлов",   "Новикова", "Морозов"};
    const char* const names[] = {"Мария", "Алексей", "Анна",  "Дмитрий", "Елена", "Иван",
                                 "Ольга", "Сергей",  "Дарья", "Никита",  "Софья", "Артём"};
    // The seed is fixed and the standard defines this generator's sequence, so each run draws the
    // same variants and answers.
    std::mt19937 random(2026);
    for (int s = 0; s < 12; ++s) {
        registerAccount(classStore, {surnames[s], names[s], "uch" + std::to_string(s + 1), "parol"},
                        hashCost);
    }
    // The step is 3 from day 24 and 4 afterwards: 24, 27, 31, and 35 ends the loop. Twelve pupils
    // on three days make 36 finished tests.
    for (int day = 24; day <= 31; day += day == 24 ? 3 : 4) {
        for (int s = 0; s < 12; ++s) {
            // Must build the same logins, uch1 to uch12, as the registration loop above.
            const std::string pupil = "uch" + std::to_string(s + 1);
            // Leaves the file as this pupil's login would, before the test is finished in their
            // name.
            classStore.replaceFile("fam.erm", {pupil});
            const int variant = static_cast<int>(1 + random() % 5);
            AnswerSheet sheet;
            for (int question = 2; question <= 8; ++question) {
                const int right = keyFor(variant).optionFor(question);
                // Stronger students and easier questions more often right; question 6 is the hard one.
                const int chance = 35 + s * 4 + (question == 6 ? -30 : 10) + (day - 24) * 3;
                const bool correct = static_cast<int>(random() % 100) < chance;
                // One option is ticked per question. The wrong one is the next in a circle, 1 to
                // 2, 2 to 3 and 3 to 1, so it never equals the right one.
                sheet.setTicked(AnswerSheet::checkNoFor(question, correct ? right : right % 3 + 1), true);
            }
            // The fifth number runs from 5 to 27 in steps of 2, so no two pupils share a stamp on
            // one day.
            const AttemptStamp stamp{{2026, 12, day, 9, 5 + s * 2, 0, 180}, "КАБИНЕТ-12"};
            finishTest(classStore, variant, false, sheet, pupil, [stamp] { return stamp; });
        }
    }
    TeacherWindow teacher(classStore, presenter, QDate(2026, 12, 31));
    teacher.findChild<QComboBox*>("periodSpan")->setCurrentIndex(static_cast<int>(TeacherWindow::Span::Month));
    // The results must be in the table before its columns are fitted to their contents and its
    // first row is selected.
    if (!QTest::qWaitFor([&] { return teacher.isSettled(); })) qFatal("the teacher's window never settled");
    auto* table = teacher.findChild<QTableView*>("resultsTable");
    table->resizeColumnsToContents();
    table->selectRow(0);
    ok = save(&teacher, folder, "teacher.png") && ok;

    return ok ? 0 : 1;
}
