// The teacher's window on the school server, the throw-away one the server fixtures start: the
// teacher's password asked and a wrong one told, the tables saved from the server, and a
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

#include "common/utf8Path.h"
#include "lab/FolderResultsStore.h"
#include "quiz/VariantBank.h"
#include "server/PgConnection.h"
#include "server/ServerResultsStore.h"
#include "server/ServerStore.h"
#include "support/TempDir.h"
#include "support/testSystem.h"
#include "testSupport.h"
#include "ui/TeacherWindow.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// Reads a file from the directory named by TRIGTEST_SERVER_DIR, such as a connection string, a
// password or the log. Line ends at the end are cut, since they would otherwise become part of the
// password or the address. A file that cannot be opened gives an empty string.
std::string serverFile(const std::string& name) {
    std::ifstream in(qEnvironmentVariable("TRIGTEST_SERVER_DIR").toStdString() + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string value = text.str();
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

std::string unique(const std::string& prefix) {
    // Seeded once per process; each call then appends a number of up to 12 digits, so a name is
    // very unlikely to meet one already on the server.
    static std::mt19937_64 random{std::random_device{}()};
    return prefix + std::to_string(random() % 1000000000000ULL);
}

// Binary mode keeps line ends as they are, so two files compare equal only byte for byte.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A lesson no other test has: its attempts are moved to that day by the owner.
const QDate lessonDay(2020, 2, 2);

}  // namespace

// Tests that share one student and his two attempts, made once in initTestCase(). Each test opens
// its own store and window, while the server's data carries over from one test to the next.
class TestTeacherServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void asksThePasswordAndTellsAWrongOne();
    void aPasswordNotGivenLeavesTheWindowReady();
    void savesTheServersTablesAndNeverAFolder();
    void setsAStudentsNewPassword();
    void aFolderOffersNoPasswordChange();

private:
    // Server answers arrive in the background, so this keeps events running until the window is
    // settled, for up to 20 seconds.
    void settle(TeacherWindow& window) { QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 20000); }
    int shownResults(TeacherWindow& window) {
        return window.findChild<QTableView*>("resultsTable")->model()->rowCount();
    }

    // One presenter for the whole class; init() empties it, so the counts of notices start from
    // zero in each test.
    RecordingPresenter m_presenter;
    // Login of the shared student. His password is "old-pw" until setsAStudentsNewPassword()
    // changes it.
    std::string m_student;
};

void TestTeacherServer::initTestCase() {
    // A skip in initTestCase() skips the whole class, so the tests below may rely on the server
    // being there.
    if (!qEnvironmentVariableIsSet("TRIGTEST_SERVER_DIR")) QSKIP("no test server: run through ctest, which starts one");
    // libpq's password file knows the owner, never the teacher.
    setEnvironment("PGPASSFILE", qEnvironmentVariable("TRIGTEST_SERVER_DIR").toStdString() + "/pgpass");
    // libpq prefers PGPASSWORD to the password file, so a value left in the environment would
    // override the file. Both settings have to come before the first connection.
    setEnvironment("PGPASSWORD", std::nullopt);

    // Two attempts of one student on the lesson day.
    m_student = unique("teach");
    ServerStore lab(serverFile("lab.uri"));
    QCOMPARE(lab.registerStudent("Учеников", "Пётр", m_student, "old-pw"), ServerRegistration::Registered);
    const ServerLogin session = lab.logIn(m_student, "old-pw", "kab-12-pc3");
    QCOMPARE(session.status, ServerLogin::Status::LoggedIn);
    PgConnection owner(serverFile("owner.uri"));
    // Each attempt is finished through the student's session and then moved by the owner's
    // connection to 2 February 2020. Both instants, 07:10 and 07:40 UTC, fall on that date in time
    // zones from UTC-7 to UTC+14.
    for (const char* at : {"2020-02-02T07:10:00Z", "2020-02-02T07:40:00Z"}) {
        const ServerAttempt attempt = lab.startAttempt(session.token, "kab-12-pc3");
        AnswerSheet sheet;
        // Ticks the right option of question 2, taken from the key of the variant the server gave
        // out.
        sheet.setTicked(AnswerSheet::checkNoFor(2, keyFor(attempt.variant).optionFor(2)), true);
        QVERIFY(!lab.finishAttempt(session.token, attempt.id, sheet).alreadyFinished);
        owner.query("UPDATE trigtest.attempts SET finished_at = $1::timestamptz WHERE id = $2",
                    {std::string(at), std::to_string(attempt.id)});
    }
    lab.logOut(session.token);
}

void TestTeacherServer::init() { m_presenter.clear(); }

void TestTeacherServer::asksThePasswordAndTellsAWrongOne() {
    ServerResultsStore store(serverFile("teacher-nopw.uri"));
    // Random, so finding it in the server's log could only mean that this attempt to connect was
    // logged.
    const std::string wrong = unique("wrong-teacher-pw-");
    const std::string right = serverFile("teacher.password");
    QStringList reasons;
    {
        TeacherWindow window(store, m_presenter, lessonDay);
        window.setTeacherPasswordAsker([&](QWidget* parent, const QString& reason) -> std::optional<QString> {
            // Asked over the window, which goes on painting meanwhile.
            if (parent != &window) return std::nullopt;
            reasons << reason;
            // The reason is added first, so size 1 means the first question, which gets the wrong
            // password; the second gets the right one.
            return QString::fromStdString(reasons.size() == 1 ? wrong : right);
        });
        window.show();
        // Two questions are expected: one at the start and one after the refusal, which carries
        // the refusal's text as its reason.
        QTRY_COMPARE_WITH_TIMEOUT(reasons.size(), 2, 20000);
        settle(window);

        QCOMPARE(m_presenter.notices().size(), std::size_t(1));
        QVERIFY(m_presenter.notices()[0].text.starts_with("Сервер школы не принял пароль учителя."));
        QVERIFY(reasons[1].startsWith("Сервер школы не принял пароль учителя."));
        QCOMPARE(shownResults(window), 2);
        QVERIFY(window.findChild<QLabel*>("status")->text().contains("Результатов: 2"));
        QVERIFY(window.findChild<QPushButton*>("reload")->isEnabled());
    }
    // The window is closed by the end of the block above. The background steps are waited out
    // before the log is read, so what they cause is already behind them.
    BackgroundStep::waitForStoreSteps();
    const std::string log = serverFile("server.log");
    QVERIFY(log.find(wrong) == std::string::npos);
    QVERIFY(log.find(right) == std::string::npos);
}

void TestTeacherServer::aPasswordNotGivenLeavesTheWindowReady() {
    ServerResultsStore store(serverFile("teacher-nopw.uri"));
    int asked = 0;
    TeacherWindow window(store, m_presenter, lessonDay);
    // Returns no password, as when the teacher closes the question. That is not an error: no
    // notice appears, and the status line says what is awaited.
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
    // The reload button is the way back: a click on it asks for the password again.
    QTest::mouseClick(again, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked, 2, 20000);
}

void TestTeacherServer::savesTheServersTablesAndNeverAFolder() {
    ServerResultsStore store(serverFile("teacher.uri"));
    TeacherWindow window(store, m_presenter, lessonDay);
    window.show();
    settle(window);
    QCOMPARE(shownResults(window), 2);
    TempDir out;
    const std::vector<std::pair<QString, Report>> buttons{
        {"saveResults", Report::Results}, {"saveSummary", Report::Summary}, {"saveItems", Report::Items}};
    // A second store on the same server writes the reference files, so the window's output is
    // compared with a separate reading of the same data.
    ServerResultsStore reader(serverFile("teacher.uri"));
    for (const auto& [button, report] : buttons) {
        const std::filesystem::path path = out.path() / (button.toStdString() + ".csv");
        window.setTableChooser([&](const QString&, const QString&) { return QString::fromStdString(utf8Of(path)); });
        m_presenter.clear();
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        // path belongs to this pass of the loop and the chooser holds it by reference, so the save
        // has to be over before the pass ends.
        QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(1), 20000);
        QVERIFY2(m_presenter.notices()[0].text.starts_with("Сохранено строк: "), m_presenter.notices()[0].text.c_str());
        const std::filesystem::path expected = out.path() / ("expected-" + button.toStdString() + ".csv");
        QVERIFY(exportReport(reader, report, utf8Of(expected), window.period()).ok);
        QCOMPARE(bytesOf(path), bytesOf(expected));
    }
    // Equal files could both lack the attempts; the student's login shows that the rows are there.
    QVERIFY(bytesOf(out.path() / "saveResults.csv").find(m_student) != std::string::npos);

    // A server has no folder of its own to protect, and still writes only regular files.
    m_presenter.clear();
    // Offers an existing directory as the file to write. The save must fail with a notice and
    // leave the directory in place.
    window.setPdfChooser([&](const QString&, const QString&) { return QString::fromStdString(utf8Of(out.path())); });
    QTest::mouseClick(window.findChild<QPushButton*>("saveReportPdf"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(1), 20000);
    QVERIFY(m_presenter.notices()[0].text.starts_with("Не удалось записать файл"));
    QVERIFY(std::filesystem::is_directory(out.path()));
}

void TestTeacherServer::setsAStudentsNewPassword() {
    ServerResultsStore store(serverFile("teacher.uri"));
    TeacherWindow window(store, m_presenter, lessonDay);
    window.show();
    settle(window);
    QPushButton* change = window.findChild<QPushButton*>("setStudentPassword");
    QVERIFY(change && change->isVisible());
    QVERIFY(!change->accessibleName().isEmpty());
    // The one more button still fits a 1280 × 720 screen.
    QVERIFY(window.minimumSizeHint().width() <= 1280);

    // The row chosen names the student the dialog starts with.
    QTableView* table = window.findChild<QTableView*>("resultsTable");
    table->setFocus();
    // Both rows of the lesson day belong to the shared student, so row 0 names him whatever the
    // sort order.
    table->selectRow(0);
    QString offered;
    // Keeps the login the window offered and answers with a new password for it. The password is
    // Cyrillic, so the login below succeeds only if the window sent the server the same text.
    window.setStudentPasswordAsker([&](QWidget*, const QString& login) -> std::optional<StudentPasswordRequest> {
        offered = login;
        return StudentPasswordRequest{login, "новый-пароль"};
    });
    QTest::mouseClick(change, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(1), 20000);
    QCOMPARE(offered, QString::fromStdString(m_student));
    QCOMPARE(m_presenter.notices()[0].text, "Пароль ученика «" + m_student + "» изменён: ученик входит с новым паролем.");
    ServerStore lab(serverFile("lab.uri"));
    // Checked by logging in as the student: the new password works and the old one is refused.
    QCOMPARE(lab.logIn(m_student, "новый-пароль", "seat").status, ServerLogin::Status::LoggedIn);
    QCOMPARE(lab.logIn(m_student, "old-pw", "seat").status, ServerLogin::Status::WrongPassword);

    const std::string nobody = unique("nobody");
    // A login that was never registered: the server has nobody to change, and the window must say
    // so by name.
    window.setStudentPasswordAsker([&](QWidget*, const QString&) -> std::optional<StudentPasswordRequest> {
        return StudentPasswordRequest{QString::fromStdString(nobody), "x"};
    });
    QTest::mouseClick(change, Qt::LeftButton);
    // The presenter was not cleared in between, so this is the second notice of the test.
    QTRY_COMPARE_WITH_TIMEOUT(m_presenter.notices().size(), std::size_t(2), 20000);
    QCOMPARE(m_presenter.notices()[1].text, "Ученика с логином «" + nobody + "» на сервере школы нет.");
}

void TestTeacherServer::aFolderOffersNoPasswordChange() {
    TempStore folder;
    // A store in a folder takes the server's place behind the same window.
    FolderResultsStore store(folder.store());
    TeacherWindow window(store, m_presenter, lessonDay);
    window.show();
    settle(window);
    // The button exists but stays hidden, and a direct call to the store changes nothing either.
    QVERIFY(!window.findChild<QPushButton*>("setStudentPassword")->isVisible());
    QVERIFY(!store.setsStudentPasswords());
    QVERIFY(!store.setStudentPassword("ivanov", "x").changed);
}

// Runs the slots in the order they are declared, after initTestCase().
QTEST_MAIN(TestTeacherServer)
#include "tst_teacherserver.moc"
