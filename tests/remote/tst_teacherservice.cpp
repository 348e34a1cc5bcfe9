// The teacher's window on the school service, the throw-away one the service fixture starts: the
// teacher's password asked and a wrong one told, the tables saved from the service, and a
// student's new password set.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "accounts/PasswordHash.h"
#include "common/utf8Path.h"
#include "lab/FolderResultsStore.h"
#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "remote/ServiceLabStore.h"
#include "remote/ServiceResultsStore.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/testService.h"
#include "support/testSystem.h"
#include "testSupport.h"
#include "ui/TeacherWindow.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

namespace p = trigtest::protocol;

// Needs a running service, as the parsed address is dereferenced straight away; initTestCase()
// skips the class before any call when there is none.
std::unique_ptr<ServiceClient> client() {
    return std::make_unique<ServiceClient>(*parseServiceAddress(TestService::url()).address, TestService::ca());
}

// The teacher's side as the window gets it: the password from the environment when `fromEnvironment`.
std::unique_ptr<ServiceResultsStore> teacherStore(bool fromEnvironment) {
    // With `fromEnvironment` false the store's own source of a password gives nothing, so the
    // window has to turn to the asker a test sets on it.
    return std::make_unique<ServiceResultsStore>(client(), [fromEnvironment]() -> std::optional<std::string> {
        if (!fromEnvironment) return std::nullopt;
        return TestService::teacherPassword();
    });
}

// Read in binary so that line ends and the byte-order mark are compared as written. A file that
// cannot be opened reads as an empty string.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A lesson no other test has: its attempts are moved onto the service from a folder of that day.
const QDate lessonDay(2020, 2, 2);

}  // namespace

// The slots share one student and his two attempts, which initTestCase() places on the service,
// while each test builds its own store and window. setsAStudentsNewPassword() changes that
// student's password for good, so a test put after it can no longer log in with "old-pw".
class TestTeacherService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void asksThePasswordAndTellsAWrongOne();
    void aPasswordNotGivenLeavesTheWindowReady();
    void savesTheServicesTablesAndNeverAFolder();
    void setsAStudentsNewPassword();
    void aFolderOffersNoPasswordChange();

private:
    // Runs the event loop until the window's background work is done. On a timeout the macro
    // records the failure and returns from settle() alone, so the calling test still goes on.
    void settle(TeacherWindow& window) { QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 20000); }
    int shownResults(TeacherWindow& window) {
        return window.findChild<QTableView*>("resultsTable")->model()->rowCount();
    }

    // Stands in for message boxes: the window's notices are gathered here, in order, for the tests
    // to read.
    RecordingPresenter m_presenter;
    std::string m_student;
};

void TestTeacherService::initTestCase() {
    // A skip in initTestCase() makes Qt Test skip every other test of the class too.
    if (!TestService::available()) QSKIP("no test service: run through ctest, which starts one");

    // One student with two attempts on the lesson day, moved from a folder: only a move can
    // place attempts at a time of the test's choosing.
    m_student = TestService::unique("teach");
    p::Import lesson{TestService::unique("lesson-folder-"), {}, {}};
    // The minimal cost keeps the hashing quick. This is the password that
    // setsAStudentsNewPassword() later expects to be refused.
    lesson.accounts.push_back({m_student, "Учеников", "Пётр", hashPassword("old-pw", HashCost::minimal())});
    long long number = 1;
    for (const char* at : {"2020-02-02T07:10:00Z", "2020-02-02T07:40:00Z"}) {
        const int variantNumber = static_cast<int>(number);
        AnswerSheet sheet;
        // Only question 2 is ticked, with the key's own option. Grade, boxes, errors and score all
        // come from this one sheet, so the record does not contradict itself.
        sheet.setTicked(AnswerSheet::checkNoFor(2, keyFor(variantNumber).optionFor(2)), true);
        const Score score = scoreAnswers(variantNumber, sheet);
        std::string boxes;
        for (const bool box : sheet.boxes) boxes.push_back(box ? '1' : '0');
        // variantNumber was copied before number++ runs, so record 1 has variant 1 and record 2
        // has variant 2.
        lesson.results.push_back({number++, m_student, gradeForScore(score.score), variantNumber, at, "kab-12-pc3",
                                  boxes, score.errors, score.score});
    }
    const std::unique_ptr<ServiceResultsStore> teacher = teacherStore(true);
    // Opened before the call below, which passes the store's token along.
    QVERIFY(teacher->open().ok);
    const auto moved = teacher->client().call<p::ImportAnswer>(p::importPath, p::encode(lesson), teacher->token(),
                                                               "перенос папки");
    QCOMPARE(moved.accounts, 1);
    QCOMPARE(moved.results, 2);
}

// Qt Test runs this before each test, so the counts and indexes of notices in a test start from
// zero.
void TestTeacherService::init() { m_presenter.clear(); }

void TestTeacherService::asksThePasswordAndTellsAWrongOne() {
    const std::unique_ptr<ServiceResultsStore> teacher = teacherStore(false);
    ServiceResultsStore& store = *teacher;
    const std::string wrong = TestService::unique("wrong-teacher-pw-");
    const std::string right = TestService::teacherPassword();
    QStringList reasons;
    {
        // The inner scope destroys the window before the service's log is read.
        TeacherWindow window(store, m_presenter, lessonDay);
        // Set before show(), so that it is in place once the event loop runs and the window asks.
        window.setTeacherPasswordAsker([&](QWidget* parent, const QString& reason) -> std::optional<QString> {
            // Asked over the window, which goes on painting meanwhile.
            if (parent != &window) return std::nullopt;
            reasons << reason;
            // The reason is added first, so the size is 1 at the first asking, which gets the
            // wrong password, and 2 at the second, which gets the right one.
            return QString::fromStdString(reasons.size() == 1 ? wrong : right);
        });
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(reasons.size(), 2, 20000);
        settle(window);

        // Two askings but one notice: the refusal is told once, and the accepted password adds
        // nothing.
        QCOMPARE(m_presenter.notices().size(), std::size_t(1));
        QVERIFY(m_presenter.notices()[0].text.starts_with("Сервер школы не принял пароль учителя."));
        QVERIFY(reasons[1].startsWith("Сервер школы не принял пароль учителя."));
        QCOMPARE(shownResults(window), 2);
        QVERIFY(window.findChild<QLabel*>("status")->text().contains("Результатов: 2"));
        QVERIFY(window.findChild<QPushButton*>("reload")->isEnabled());
    }
    // Waits for the store's background steps to end, so that the log is read after the last of
    // them.
    BackgroundStep::waitForStoreSteps();
    const std::string log = TestService::read("service.log");
    QVERIFY(log.find(wrong) == std::string::npos);
    QVERIFY(log.find(right) == std::string::npos);
}

// Declining the password is no error: no notice appears, the status says what the window waits
// for, and the reload button asks again.
void TestTeacherService::aPasswordNotGivenLeavesTheWindowReady() {
    const std::unique_ptr<ServiceResultsStore> teacher = teacherStore(false);
    ServiceResultsStore& store = *teacher;
    int asked = 0;
    // Declared after the store and the counter, so it is destroyed before them; its asker holds a
    // reference to the counter.
    TeacherWindow window(store, m_presenter, lessonDay);
    window.setTeacherPasswordAsker([&](QWidget*, const QString&) -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 20000);
    settle(window);
    QVERIFY(m_presenter.notices().empty());
    QVERIFY(window.findChild<QLabel*>("status")->text().contains("ждёт пароль учителя"));
    QPushButton* again = window.findChild<QPushButton*>("reload");
    QVERIFY(again->isEnabled());
    QTest::mouseClick(again, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked, 2, 20000);
}

void TestTeacherService::savesTheServicesTablesAndNeverAFolder() {
    const std::unique_ptr<ServiceResultsStore> teacher = teacherStore(true);
    ServiceResultsStore& store = *teacher;
    TeacherWindow window(store, m_presenter, lessonDay);
    window.show();
    settle(window);
    QCOMPARE(shownResults(window), 2);
    TempDir out;
    const std::vector<std::pair<QString, Report>> buttons{
        {"saveResults", Report::Results}, {"saveSummary", Report::Summary}, {"saveItems", Report::Items}};
    // A second store with its own client makes the expected files, apart from the one the window
    // uses.
    const std::unique_ptr<ServiceResultsStore> readerStore = teacherStore(true);
    ServiceResultsStore& reader = *readerStore;
    for (const auto& [button, report] : buttons) {
        const std::filesystem::path path = out.path() / (button.toStdString() + ".csv");
        // The chooser holds `path` by reference, so the save must end within this turn of the
        // loop; the wait for its notice sees to that.
        window.setTableChooser([&](const QString&, const QString&) { return QString::fromStdString(utf8Of(path)); });
        // Without this the notice of the previous button would satisfy the wait at once, and the
        // file could be compared before it is written.
        m_presenter.clear();
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(1), 20000);
        QVERIFY2(m_presenter.notices()[0].text.starts_with("Сохранено строк: "), m_presenter.notices()[0].text.c_str());
        const std::filesystem::path expected = out.path() / ("expected-" + button.toStdString() + ".csv");
        // The window's own period is passed, so both files cover the same days.
        QVERIFY(exportReport(reader, report, utf8Of(expected), window.period()).ok);
        QCOMPARE(bytesOf(path), bytesOf(expected));
    }
    // Two equal files could both lack the student, so his login is looked for as well.
    QVERIFY(bytesOf(out.path() / "saveResults.csv").find(m_student) != std::string::npos);

    // A service has no folder of its own to protect, and still writes only regular files.
    m_presenter.clear();
    // The path offered is the folder itself, so the save has to fail, and the folder must still be
    // a folder afterwards.
    window.setPdfChooser([&](const QString&, const QString&) { return QString::fromStdString(utf8Of(out.path())); });
    QTest::mouseClick(window.findChild<QPushButton*>("saveReportPdf"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(1), 20000);
    QVERIFY(m_presenter.notices()[0].text.starts_with("Не удалось записать файл"));
    QVERIFY(std::filesystem::is_directory(out.path()));
}

void TestTeacherService::setsAStudentsNewPassword() {
    const std::unique_ptr<ServiceResultsStore> teacher = teacherStore(true);
    ServiceResultsStore& store = *teacher;
    TeacherWindow window(store, m_presenter, lessonDay);
    window.show();
    settle(window);
    QPushButton* change = window.findChild<QPushButton*>("setStudentPassword");
    // The pointer is tested first, so a missing button fails the check instead of crashing.
    QVERIFY(change && change->isVisible());
    QVERIFY(!change->accessibleName().isEmpty());
    // The one more button still fits a 1280 × 720 screen.
    QVERIFY(window.minimumSizeHint().width() <= 1280);

    // The row chosen names the student the dialog starts with.
    QTableView* table = window.findChild<QTableView*>("resultsTable");
    table->setFocus();
    // Both rows of this day belong to the same student, so the order of the table does not matter.
    table->selectRow(0);
    QString offered;
    window.setStudentPasswordAsker([&](QWidget*, const QString& login) -> std::optional<StudentPasswordRequest> {
        offered = login;
        // The login goes back as it was offered. The password is Cyrillic, so the login below also
        // shows that the text reaches the service intact.
        return StudentPasswordRequest{login, "новый-пароль"};
    });
    QTest::mouseClick(change, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(1), 20000);
    QCOMPARE(offered, QString::fromStdString(m_student));
    QCOMPARE(m_presenter.notices()[0].text, "Пароль ученика «" + m_student + "» изменён: ученик входит с новым паролем.");
    // Logs in as a seat would, through a client of its own. The old password must fail with the
    // account still found: refused for the password, not for an unknown login.
    ServiceLabStore lab(client(), "seat");
    QVERIFY(lab.logIn(m_student, "новый-пароль", {}).openMenu);
    const LoginOutcome old = lab.logIn(m_student, "old-pw", {});
    QVERIFY(!old.openMenu);
    QVERIFY(old.accountFound);

    const std::string nobody = TestService::unique("nobody");
    window.setStudentPasswordAsker([&](QWidget*, const QString&) -> std::optional<StudentPasswordRequest> {
        return StudentPasswordRequest{QString::fromStdString(nobody), "x"};
    });
    QTest::mouseClick(change, Qt::LeftButton);
    // The notices were not cleared after the first change, so this one is the second.
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(2), 20000);
    QCOMPARE(m_presenter.notices()[1].text, "Ученика с логином «" + nobody + "» на сервере школы нет.");
}

// With a folder the button exists but stays hidden, and the store itself refuses the change too,
// so the rule does not rest on the window alone.
void TestTeacherService::aFolderOffersNoPasswordChange() {
    TempStore folder;
    FolderResultsStore store(folder.store());
    TeacherWindow window(store, m_presenter, lessonDay);
    window.show();
    settle(window);
    QVERIFY(!window.findChild<QPushButton*>("setStudentPassword")->isVisible());
    QVERIFY(!store.setsStudentPasswords());
    QVERIFY(!store.setStudentPassword("ivanov", "x").changed);
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestTeacherService)
#include "tst_teacherservice.moc"
