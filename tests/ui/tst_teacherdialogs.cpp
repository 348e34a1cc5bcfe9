// The teacher's two password dialogs, used from the keyboard and heard by a reader, and the
// printed report carrying the full results table on as many pages as it takes.
#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/utf8Path.h"
#include "quiz/testAttempt.h"
#include "store/storeFiles.h"
#include "support/TempDir.h"
#include "testSupport.h"
#include "ui/TeacherWindow.h"
#include "ui/teacherPasswords.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// Must be the date of the attempts filed below: these windows keep the period they open with, and
// the tests expect the results in the report.
const QDate lessonDay(2026, 12, 31);

// Checks that each visible control that can take the focus has a name for a screen reader. Call it
// after show(), and pass a dialog whose hidden controls may stay unnamed.
void checkHeard(QWidget* dialog) {
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(dialog)) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
}

// Counts page objects in the raw bytes, read as Latin-1 so that each byte is one character. The
// last part of the pattern keeps out "/Pages", the nodes that group pages. A file that can't be
// opened counts as 0 pages.
int pdfPages(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const QByteArray pdf = QByteArray::fromStdString(bytes.str());
    return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

}  // namespace

class TestTeacherDialogs : public QObject {
    Q_OBJECT

private slots:
    void theTeachersPasswordIsTypedUnseen();
    void aStudentsPasswordIsTypedTwice();
    void aStudentsPasswordIsTypedTwice_data();
    void theReportPrintsEveryResult();
    void theResultsTableIsPrintedReadably();
};

void TestTeacherDialogs::theTeachersPasswordIsTypedUnseen() {
    TeacherPasswordDialog dialog("Результаты на сервере школы открываются паролем учителя.");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* field = dialog.findChild<QLineEdit*>("teacherPassword");
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    // The hint tells input methods not to keep what is typed, for example in a dictionary; hiding
    // the characters alone doesn't do that.
    QVERIFY(field->inputMethodHints() & Qt::ImhSensitiveData);
    auto* logIn = dialog.findChild<QPushButton*>("logIn");
    // An empty password can't be sent: the button comes alive with the first characters.
    QVERIFY(!logIn->isEnabled());
    checkHeard(&dialog);

    QTest::keyClicks(QApplication::focusWidget(), "teacher-secret");
    QVERIFY(logIn->isEnabled());
    // Nothing on the screen shows what was typed. (QTest types ASCII only.)
    for (QLabel* label : dialog.findChildren<QLabel*>()) QVERIFY(!label->text().contains("secret"));
    // displayText() is what the field paints, after masking, whereas text() would still hold the
    // password.
    QVERIFY(!field->displayText().contains("secret"));
    // Return is pressed in the field itself, so the dialog has to accept without a click on the
    // button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.password(), QString("teacher-secret"));
}

void TestTeacherDialogs::aStudentsPasswordIsTypedTwice_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("typedLogin");
    QTest::addColumn<QString>("again");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("problem");
    // The first password typed is novyi-1 in each row, so `again` alone decides whether the two
    // match.
    QTest::newRow("from the row chosen") << "ivanov" << "" << "novyi-1" << true << "";
    QTest::newRow("login typed") << "" << "petrova" << "novyi-1" << true << "";
    QTest::newRow("fields differ") << "ivanov" << "" << "novyi-2" << false << "Пароли в двух полях не совпадают.";
    // The passwords match here and the login is what is missing. The button stays off, but the
    // text about differing fields must not appear.
    QTest::newRow("no login") << "" << "" << "novyi-1" << false << "";
}

void TestTeacherDialogs::aStudentsPasswordIsTypedTwice() {
    QFETCH(QString, login);
    QFETCH(QString, typedLogin);
    QFETCH(QString, again);
    QFETCH(bool, accepted);
    QFETCH(QString, problem);
    StudentPasswordDialog dialog(login);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    checkHeard(&dialog);
    for (const char* name : {"newPassword", "newPasswordAgain"})
        QCOMPARE(dialog.findChild<QLineEdit*>(name)->echoMode(), QLineEdit::Password);
    // The focus starts where there is something to type, and Tab goes on from field to field.
    if (login.isEmpty()) {
        // The login field takes the focus only when no student was chosen beforehand. In the row
        // without a login nothing is typed and Tab simply moves on.
        QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("studentLogin"));
        QTest::keyClicks(QApplication::focusWidget(), typedLogin);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("newPassword"));
    QTest::keyClicks(QApplication::focusWidget(), "novyi-1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("newPasswordAgain"));
    QTest::keyClicks(QApplication::focusWidget(), again);
    QCOMPARE(dialog.findChild<QPushButton*>("changePassword")->isEnabled(), accepted);
    QCOMPARE(dialog.findChild<QLabel*>("passwordProblem")->text(), problem);
    // The problem is also the field's description, so a screen reader tells of it where the
    // teacher is typing.
    QCOMPARE(dialog.findChild<QLineEdit*>("newPasswordAgain")->accessibleDescription(), problem);
    // Pressed in the refused cases as well: Return must not get round the disabled button, and the
    // dialog stays open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (!accepted) {
        QVERIFY(dialog.isVisible());
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The login comes from the row chosen if there was one, otherwise from the field.
    QCOMPARE(dialog.request().login, login.isEmpty() ? typedLogin : login);
    QCOMPARE(dialog.request().password, QString("novyi-1"));
}

void TestTeacherDialogs::theReportPrintsEveryResult() {
    // Each call builds its own environment, so the 3 results of the first count aren't part of the
    // 240 of the second.
    const auto pagesFor = [](int results) {
        TestEnvironment env;
        storeAccounts(env.store(), {{"ivanov", "1", false, "Иванов", "Иван"}});
        env.store().replaceFile(files::currentUser, {std::string("ivanov")});
        for (int i = 0; i < results; ++i) {
            AnswerSheet sheet;
            sheet.setTicked(i % 21 + 1, true);
            // Gives each result its own minute on the lesson day: i = 0 is 08:00 and i = 239 is 8
            // + 3 = 11 hours, 59 minutes. The hour stays below 24 up to i = 959.
            const AttemptTime when{2026, 12, 31, 8 + i / 60, i % 60, 0, 180};
            finishTest(env.store(), i % 5 + 1, false, sheet, "ivanov", [when] { return AttemptStamp{when, "pc"}; });
        }
        TeacherWindow window(env.store(), env.presenter, lessonDay);
        window.show();
        // The macro leaves its function with a bare return, which wouldn't compile in a lambda
        // that returns a number, so it is wrapped in one that returns nothing.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 20000); }();
        TempDir out;
        const std::filesystem::path pdf = out.path() / "report.pdf";
        const auto problem = window.writePdf(QString::fromStdString(utf8Of(pdf)));
        // QVERIFY can't be used here for the same reason. The problem is logged, and the page
        // counts show the failure.
        if (problem) qWarning() << *problem;
        return pdfPages(pdf);
    };
    const int few = pagesFor(3);
    const int many = pagesFor(240);
    QVERIFY2(few >= 2, qPrintable(QString::number(few)));
    // 237 more rows fill several more pages, each of them headed again.
    QVERIFY2(many >= few + 3, qPrintable(QString("%1 → %2").arg(few).arg(many)));
}

// The full results table's cells, as a reader of the PDF finds them: whole, at the type's size,
// not cut to a letter and "…" by a type drawn larger than it was measured.
void TestTeacherDialogs::theResultsTableIsPrintedReadably() {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    TestEnvironment env;
    storeAccounts(env.store(), {{"ivanov", "1", false, "Иванов", "Иван"}});
    env.store().replaceFile(files::currentUser, {std::string("ivanov")});
    for (int i = 0; i < 3; ++i) {
        AnswerSheet sheet;
        sheet.setTicked(1, true);
        // The three attempts are at 09:10, 09:11 and 09:12. The last of these times is looked for
        // below, so the table must reach its third row.
        const AttemptTime when{2026, 12, 31, 9, 10 + i, 0, 180};
        finishTest(env.store(), 1, false, sheet, "ivanov", [when] { return AttemptStamp{when, "pc"}; });
    }
    TeacherWindow window(env.store(), env.presenter, lessonDay);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 20000);
    TempDir out;
    const std::filesystem::path pdf = out.path() / "report.pdf";
    QVERIFY(!window.writePdf(QString::fromStdString(utf8Of(pdf))));
    // The landscape pages come last: the table is the last page here.
    const int last = pdfPages(pdf);
    QProcess reader;
    // Reads one page, with the same number as first and last. -layout keeps cells where they stand
    // on the page, so the words of a heading stay next to each other on a line.
    reader.start(pdftotext, {"-f", QString::number(last), "-l", QString::number(last), "-layout",
                             QString::fromStdString(utf8Of(pdf)), "-"});
    QVERIFY(reader.waitForFinished(20000));
    // The line breaks are kept, so a heading broken over two lines isn't found and the check
    // fails.
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString& whole : {QString("Результаты за период"), QString("Фамилия"), QString("Задание 8"),
                                 QString("ivanov"), QString("Иванов"), QString("31.12.2026"), QString("09:12")}) {
        QVERIFY2(text.contains(whole), qPrintable(whole + " not in:\n" + text));
    }
    // The item analysis's eleven headings on the page before, each whole on its line.
    reader.start(pdftotext, {"-f", QString::number(last - 1), "-l", QString::number(last - 1), "-layout",
                             QString::fromStdString(utf8Of(pdf)), "-"});
    // The same process object is started again, which is possible because the first run has
    // finished and its output has been read.
    QVERIFY(reader.waitForFinished(20000));
    const QString items = QString::fromUtf8(reader.readAllStandardOutput());
    for (const QString& whole : {QString("Анализ заданий за период"), QString("Доля верных"), QString("Выбрали 3"),
                                 QString("Без ответа"), QString("Несколько"), QString("Индекс различения")}) {
        QVERIFY2(items.contains(whole), qPrintable(whole + " not in:\n" + items));
    }
}

// As the test class is defined in a .cpp, the code moc generates for it is included after it.
QTEST_MAIN(TestTeacherDialogs)
#include "tst_teacherdialogs.moc"
