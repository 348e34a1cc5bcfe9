/*
 * Drives a TeacherWindow and the class dialogs as a teacher would and compares what they show with
 * a small school of known results. init() builds that school in a fresh store before every test
 * function and every data row, filing attempts through finishTest and then putting students into
 * classes. A window test hands the store and the presenter to a window, shows it, waits until it
 * is settled, and then sets the period and the class. Each such change has to settle before a
 * table is read. Widgets are found by object name and columns by heading, so renaming either
 * breaks these tests.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/utf8Path.h"
#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "store/classList.h"
#include "store/storeFiles.h"
#include "testSupport.h"
#include "ui/TeacherWindow.h"
#include "ui/teacherCharts.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// Passed to each window as its current day, so Span::Today means this date whatever the real clock
// says. The fixture's other lesson day is 20 December, which lies outside it.
const QDate lessonDay(2026, 12, 31);

// The questions in `wrong` answered with the option after the key's, the rest right.
AnswerSheet sheetWith(int variant, const std::set<int>& wrong) {
    // Questions 2 to 8 are seven in number and each gets exactly one tick. With the scores the
    // fixture expects, a sheet without mistakes is worth 8 and each wrong answer takes one off, so
    // four wrong answers leave 4.
    AnswerSheet sheet;
    for (int question = 2; question <= 8; ++question) {
        const int right = keyFor(variant).optionFor(question);
        // The wrong option is the next one in a ring of three: key 1 gives 2, key 2 gives 3, and
        // key 3 gives 3 % 3 + 1 = 1. The result therefore stays within 1 to 3 and never equals the
        // key.
        sheet.setTicked(AnswerSheet::checkNoFor(question, wrong.contains(question) ? right % 3 + 1 : right),
                        true);
    }
    return sheet;
}

// Files one attempt through finishTest, the login having first been written to the current-user
// file. QVERIFY leaves a function with a bare return, so this helper has to stay void.
void finishAs(RecordStore& store, const std::string& login, int variant, const std::set<int>& wrong,
              AttemptTime when) {
    store.replaceFile(files::currentUser, {login});
    // The stamp comes from a lambda, so the attempt is dated by `when` and not by the moment the
    // test runs. The journal's day columns depend on that.
    const FinishOutcome outcome = finishTest(store, variant, false, sheetWith(variant, wrong), login, [when] {
        return AttemptStamp{when, "КАБИНЕТ-12"};
    });
    QVERIFY(outcome.graded);
}

// Expectations name scores and leave the wording to gradeForScore, so a change in the grade scale
// doesn't have to be repeated in the journal tests.
QString grade(int score) { return QString::fromStdString(gradeForScore(score)); }

// The cells of a table's column by its heading, top to bottom.
QStringList column(const QTableView* table, const QString& heading) {
    // A table that has the column but no rows gives an empty list. A missing heading gives one
    // entry that names it, so a failed comparison prints the reason, and a test can also check
    // that a column is absent.
    const QAbstractItemModel* model = table->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() != heading) continue;
        QStringList cells;
        for (int r = 0; r < model->rowCount(); ++r) cells << model->index(r, c).data().toString();
        return cells;
    }
    return {"нет столбца " + heading};
}

// Reads the file in binary mode, so line endings arrive as they were written, and decodes the
// bytes as UTF-8. A file that can't be opened comes back as an empty string, so a check that
// something is not in it needs another check that something is.
QString bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return QString::fromStdString(bytes.str());
}

}  // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without the
// ending, which then runs once per row. The two names have to be changed together.
class TestTeacherClasses : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyTabFollowsTheClass_data();
    void everyTabFollowsTheClass();
    void chosenRowsGoIntoAClass_data();
    void chosenRowsGoIntoAClass();
    void renamesAndRemovesAClass();
    void theJournalShowsTheBestGradeOfADay();
    void savesTheJournalOfTheClassShown();
    void theItemTabShowsTheTestsStatistics_data();
    void theItemTabShowsTheTestsStatistics();
    void theItemTableSaysWhatEachRowIs();
    void theClassControlsAreReachedByTabAndNamed();
    void thePdfHasTheClassesJournalAndStatistics();
    void theClassDialogsAreNamedAndTyped();

private:
    // Polls while events are processed, for up to 10 seconds, so the window can finish its work in
    // the meantime. Reading a table right after a change, without this, could find the earlier
    // contents.
    void settle(TeacherWindow& window) { QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 10000); }
    void showAll(TeacherWindow& window) {
        // The enum value is used as the list index, so the order of the entries in periodSpan has
        // to match TeacherWindow::Span. The whole span is needed because the fixture's attempts
        // lie on two days, eleven days apart.
        window.findChild<QComboBox*>("periodSpan")
            ->setCurrentIndex(static_cast<int>(TeacherWindow::Span::All));
        settle(window);
    }
    void chooseClass(TeacherWindow& window, const QString& name) {
        auto* filter = window.findChild<QComboBox*>("classFilter");
        // findText gives -1 for a name that isn't offered. The check stops there and prints the
        // name, since an index of -1 would clear the combo box instead of choosing a class.
        const int index = filter->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        filter->setCurrentIndex(index);
        settle(window);
    }

    // Held by pointer so that init() can replace the whole environment for each run. Windows refer
    // to its store and presenter; they are locals of the test functions, so they are gone before
    // cleanup() resets it.
    std::unique_ptr<TestEnvironment> m_env;
};

// Two lessons of 7А, one attempt of 7Б, three of 10В whose questions went each their own way,
// and a student in no class with no attempts.
void TestTeacherClasses::init() {
    // The order of the calls below matters to the expectations: results are compared in the order
    // they were filed, and the summary in the order of each student's first attempt.
    m_env = std::make_unique<TestEnvironment>();
    RecordStore& store = m_env->store();
    storeAccounts(store, {{"ivanov", "1", false, "Иванов", "Иван"},
                          {"petrova", "2", false, "Петрова", "Анна"},
                          {"sidorov", "3", false, "Сидоров", "Пётр"},
                          {"orlova", "4", false, "Орлова", "Алёна"},
                          {"belov", "5", false, "Белов", "Олег"},
                          {"kozlov", "6", false, "Козлов", "Илья"}});
    // The number after each call is the score: 8 less the count of wrong questions. 7А ends with
    // five attempts, 7Б with one and 10В with three, nine in total, over variants 1 to 5.
    finishAs(store, "ivanov", 2, {2, 3, 4, 5}, {2026, 12, 20, 10, 15, 0, 180});  // 4
    finishAs(store, "petrova", 3, {}, {2026, 12, 20, 10, 20, 0, 180});           // 8
    finishAs(store, "ivanov", 2, {2}, {2026, 12, 31, 9, 5, 0, 180});             // 7
    finishAs(store, "petrova", 1, {2, 3, 4}, {2026, 12, 31, 9, 7, 0, 180});      // 5
    finishAs(store, "ivanov", 4, {}, {2026, 12, 31, 9, 40, 0, 180});             // 8
    finishAs(store, "sidorov", 5, {2, 3}, {2026, 12, 31, 10, 0, 0, 180});        // 6
    finishAs(store, "orlova", 1, {2, 3}, {2026, 12, 31, 11, 0, 0, 180});         // 6
    finishAs(store, "belov", 1, {4, 5}, {2026, 12, 31, 11, 5, 0, 180});          // 6
    finishAs(store, "orlova", 1, {6}, {2026, 12, 31, 11, 10, 0, 180});           // 7
    // An empty error means the assignment was accepted. Checking it here keeps a broken fixture
    // from showing up later as a puzzling difference in some table.
    QVERIFY(assignClass(store, {"ivanov", "petrova"}, "7А").error.empty());
    QVERIFY(assignClass(store, {"sidorov"}, "7Б").error.empty());
    QVERIFY(assignClass(store, {"orlova", "belov"}, "10В").error.empty());
}

void TestTeacherClasses::cleanup() { m_env.reset(); }

void TestTeacherClasses::everyTabFollowsTheClass_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("resultLogins");
    QTest::addColumn<QStringList>("summaryLogins");
    QTest::addColumn<QStringList>("journalLogins");
    QTest::addColumn<QString>("gradeBars");

    // The three lists differ on purpose. The results have a row per attempt and the summary a row
    // per student with attempts, while the journal goes by surname and includes kozlov, who has an
    // account but has never taken the test.
    QTest::newRow("все") << "все" << QStringList{"ivanov",  "petrova", "ivanov", "petrova", "ivanov",
                                                 "sidorov", "orlova",  "belov",  "orlova"}
                         << QStringList{"ivanov", "petrova", "sidorov", "orlova", "belov"}
                         << QStringList{"belov", "ivanov", "kozlov", "orlova", "petrova", "sidorov"}
                         << QString();
    QTest::newRow("7А") << "7А" << QStringList{"ivanov", "petrova", "ivanov", "petrova", "ivanov"}
                        << QStringList{"ivanov", "petrova"} << QStringList{"ivanov", "petrova"} << "7А";
    // Orlova filed first, so she leads the summary, but Белов comes before Орлова in the journal.
    // This row would catch a tab that borrowed another tab's order.
    QTest::newRow("10В") << "10В" << QStringList{"orlova", "belov", "orlova"}
                         << QStringList{"orlova", "belov"} << QStringList{"belov", "orlova"} << "10В";
}

void TestTeacherClasses::everyTabFollowsTheClass() {
    QFETCH(QString, className);
    QFETCH(QStringList, resultLogins);
    QFETCH(QStringList, summaryLogins);
    QFETCH(QStringList, journalLogins);
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    auto* filter = window.findChild<QComboBox*>("classFilter");
    QStringList offered;
    for (int i = 0; i < filter->count(); ++i) offered << filter->itemText(i);
    // The names are in text order, not by the number of the year: "10В" precedes "7А" because the
    // character 1 sorts before 7. The entry for the whole school stays first.
    QCOMPARE(offered, (QStringList{"все", "10В", "7А", "7Б"}));
    chooseClass(window, className);
    // No class chosen is an empty optional, not a class that happens to be called "все".
    QCOMPARE(window.shownClass().has_value(), className != "все");

    // The same class must reach each of the three tables, although one choice in the filter is all
    // that was made.
    QCOMPARE(column(window.findChild<QTableView*>("resultsTable"), "Логин"), resultLogins);
    QCOMPARE(column(window.findChild<QTableView*>("summaryTable"), "Логин"), summaryLogins);
    QCOMPARE(column(window.findChild<QTableView*>("journalTable"), "Логин"), journalLogins);
    // The grade chart counts the class's results alone.
    std::size_t counted = 0;
    for (const BarChart::Bar& bar : window.findChild<BarChart*>("gradeChart")->bars())
        counted += static_cast<std::size_t>(bar.value);
    // A bar's value is the number of results with that grade, so the bars add up to the number of
    // rows: 9 for the whole school, 5 for 7А, 3 for 10В.
    QCOMPARE(counted, static_cast<std::size_t>(resultLogins.size()));
    // The item analysis counts them too: every question of "все" had each attempt.
    auto* items = window.findChild<QTableView*>("itemsTable");
    // Takes the first row marked "все" and reads its count of attempts. If there is no such row,
    // indexOf gives -1 and value() an empty string, so the comparison fails without reading
    // outside the list.
    QCOMPARE(column(items, "Попыток").value(static_cast<int>(column(items, "Вариант").indexOf("все"))),
             QString::number(resultLogins.size()));
    // Compares two truths, so it covers both cases: the status line begins with the class when one
    // is chosen and must not do so for the whole school.
    QCOMPARE(window.findChild<QLabel*>("status")->text().startsWith("Класс: " + className + "."),
             className != "все");
}

void TestTeacherClasses::chosenRowsGoIntoAClass_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // ivanov's and sidorov's class afterwards
    QTest::addColumn<bool>("refused");

    // The spaces around the name are dropped while the one inside it stays.
    QTest::newRow("a new class") << " 11 мат "
                                 << "11 мат" << false;
    QTest::newRow("one in use") << "10В"
                                << "10В" << false;
    QTest::newRow("empty takes them out") << ""
                                          << "" << false;
    // The expected class isn't looked at for a refused name: the test checks that both students
    // kept the classes they had and returns early.
    QTest::newRow("a name too long") << "очень длинное имя класса"
                                     << "" << true;
}

void TestTeacherClasses::chosenRowsGoIntoAClass() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    auto* tabs = window.findChild<QTabWidget*>("tables");
    auto* summary = window.findChild<QTableView*>("summaryTable");
    // The button acts on the rows selected in the summary, so that tab is brought to the front
    // before anything is selected.
    tabs->setCurrentWidget(summary);
    // Without a row chosen the window says what to do and asks nothing.
    int asked = 0;
    QStringList offered;
    // The asker takes the place of the dialog and gives a name only when told of exactly two
    // students. A wrong count would yield no name, and the checks on the outcome below would fail.
    window.setClassAskers(
        [&](QWidget*, const QStringList& classes, int students) {
            ++asked;
            offered = classes;
            return students == 2 ? std::optional<QString>(typed) : std::nullopt;
        },
        {}, {});
    // Any selection left from loading the table would hide the case being tested. The presenter is
    // emptied too, so the notice counted afterwards belongs to this click.
    summary->clearSelection();
    m_env->presenter.clear();
    QTest::mouseClick(window.findChild<QPushButton*>("assignClass"), Qt::LeftButton);
    QCOMPARE(asked, 0);
    QCOMPARE(m_env->presenter.notices().size(), std::size_t(1));
    QVERIFY(m_env->presenter.notices()[0].text.starts_with("Выберите"));

    // Rows are looked up by login because their position follows the order of the attempts. Select
    // without Clear adds to the selection, so the second student joins the first.
    const QStringList logins = column(summary, "Логин");
    for (const QString& login : {QStringLiteral("ivanov"), QStringLiteral("sidorov")})
        summary->selectionModel()->select(summary->model()->index(static_cast<int>(logins.indexOf(login)), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_env->presenter.clear();
    QTest::mouseClick(window.findChild<QPushButton*>("assignClass"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(offered, (QStringList{"10В", "7А", "7Б"}));
    settle(window);
    QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 10000);

    const ClassList classes = readClasses(m_env->store());
    // A refusal has to be explained in a single notice and leave the stored classes alone, so
    // ivanov is still in 7А and sidorov in 7Б.
    if (refused) {
        QCOMPARE(m_env->presenter.notices().size(), std::size_t(1));
        QVERIFY(!m_env->presenter.notices()[0].text.empty());
        QCOMPARE(QString::fromStdString(std::string(classes.of("ivanov"))), QString("7А"));
        QCOMPARE(QString::fromStdString(std::string(classes.of("sidorov"))), QString("7Б"));
        return;
    }
    QVERIFY(m_env->presenter.notices().empty());
    QCOMPARE(QString::fromStdString(std::string(classes.of("ivanov"))), expected);
    QCOMPARE(QString::fromStdString(std::string(classes.of("sidorov"))), expected);
    // Petrova wasn't selected, so she stays in 7А even though her classmate ivanov has left it.
    QCOMPARE(QString::fromStdString(std::string(classes.of("petrova"))), QString("7А"));
    // Read again: the filter offers the classes as they are now.
    QTRY_COMPARE(window.findChild<QComboBox*>("classFilter")->findText("7Б") >= 0, false);
    // sidorov was the only student of 7Б, so the name leaves the filter with him. When the
    // students were taken out of their classes there is no new name to look for.
    if (!expected.isEmpty()) QVERIFY(window.findChild<QComboBox*>("classFilter")->findText(expected) >= 0);
}

void TestTeacherClasses::renamesAndRemovesAClass() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    chooseClass(window, "7А");
    // The removal asker answers "8А", the name the class has only after the renaming, so the two
    // steps have to run in this order.
    window.setClassAskers(
        {},
        [](QWidget*, const QStringList&) {
            return std::make_optional(std::pair<QString, QString>("7А", "8А"));
        },
        [](QWidget*, const QStringList&) { return std::optional<QString>("8А"); });
    QMenu* menu = window.findChild<QPushButton*>("classesMenu")->menu();
    QVERIFY(menu);
    // The action is triggered directly, without opening the menu. An open popup menu runs its own
    // event loop and would hold up the test.
    menu->findChild<QAction*>("renameClass")->trigger();
    // Polled because the filter is filled again after the store has changed. Waiting for the text
    // first makes sure the following settle() doesn't pass on the state before the renaming.
    QTRY_COMPARE(window.findChild<QComboBox*>("classFilter")->currentText(), QString("8А"));
    settle(window);
    // The class shown follows its new name, with its students.
    QCOMPARE(column(window.findChild<QTableView*>("summaryTable"), "Логин"),
             (QStringList{"ivanov", "petrova"}));
    QCOMPARE(QString::fromStdString(std::string(readClasses(m_env->store()).of("petrova"))), QString("8А"));

    menu->findChild<QAction*>("removeClass")->trigger();
    // The class that was shown no longer exists, so the filter falls back to the whole school.
    QTRY_COMPARE(window.findChild<QComboBox*>("classFilter")->currentText(), QString("все"));
    settle(window);
    QCOMPARE(window.findChild<QComboBox*>("classFilter")->findText("8А"), -1);
    QVERIFY(readClasses(m_env->store()).of("ivanov").empty());
    // Removing a class takes nobody's results away: the five students with attempts are still
    // listed, ivanov and petrova among them. kozlov is the sixth account and has no attempts.
    QCOMPARE(column(window.findChild<QTableView*>("summaryTable"), "Логин").size(), 5);

    // A refusal is told in the store's words and changes nothing.
    window.setClassAskers({},
                          [](QWidget*, const QStringList&) {
                              return std::make_optional(std::pair<QString, QString>("7Б", ""));
                          },
                          {});
    m_env->presenter.clear();
    // The asker now gives an empty new name for 7Б. The notice is awaited before the store is
    // read, so the check sees the state after the refusal.
    menu->findChild<QAction*>("renameClass")->trigger();
    QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(std::string(readClasses(m_env->store()).of("sidorov"))), QString("7Б"));
}

void TestTeacherClasses::theJournalShowsTheBestGradeOfADay() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    chooseClass(window, "7А");
    auto* journal = window.findChild<QTableView*>("journalTable");
    QCOMPARE(column(journal, "Фамилия"), (QStringList{"Иванов", "Петрова"}));
    // Ivanov had 7 and then 8 on the 31st, Petrova 5 after the 8 of the 20th.
    QCOMPARE(column(journal, "20.12.2026"), (QStringList{grade(4), grade(8)}));
    QCOMPARE(column(journal, "31.12.2026"), (QStringList{grade(8), grade(5)}));
    // Attempts are counted singly, not by day: ivanov has one on the 20th and two on the 31st,
    // which makes 3 over two day columns.
    QCOMPARE(column(journal, "Попыток"), (QStringList{"3", "2"}));
    // This column holds the latest grade and not the best: petrova's is the one for 5, although
    // she had 8 earlier.
    QCOMPARE(column(journal, "Последняя"), (QStringList{grade(8), grade(5)}));
    const QString caption = window.findChild<QLabel*>("journalCaption")->text();
    QVERIFY2(caption.contains("Журнал класса 7А") && caption.contains("лучшая оценка"), qPrintable(caption));

    // Today alone: one day across.
    window.findChild<QComboBox*>("periodSpan")->setCurrentIndex(static_cast<int>(TeacherWindow::Span::Today));
    settle(window);
    // The column is expected to be gone, and column() reports that with its own text as the first
    // entry. A day without attempts in the period gets no column.
    QCOMPARE(column(journal, "20.12.2026").value(0), QString("нет столбца 20.12.2026"));
    QCOMPARE(column(journal, "31.12.2026"), (QStringList{grade(8), grade(5)}));
}

void TestTeacherClasses::savesTheJournalOfTheClassShown() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    chooseClass(window, "10В");
    TempDir out;
    const std::filesystem::path path = out.path() / "журнал.csv";
    // The chooser takes the place of the file dialog and returns the path as UTF-8 text, since the
    // name has Cyrillic letters.
    window.setTableChooser(
        [&](const QString&, const QString&) { return QString::fromStdString(utf8Of(path)); });
    m_env->presenter.clear();
    QTest::mouseClick(window.findChild<QPushButton*>("saveJournal"), Qt::LeftButton);
    QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
    QCOMPARE(m_env->presenter.notices()[0].icon, Notice::Icon::Information);
    // Rows are students, not attempts: 10В has three attempts but two students.
    QVERIFY(m_env->presenter.notices()[0].text.starts_with("Сохранено строк: 2"));
    const QString saved = bytesOf(path);
    QVERIFY(saved.contains("Орлова") && saved.contains("Белов"));
    QVERIFY(!saved.contains("Иванов"));

    // What is shown: the search leaves one student of the class.
    window.findChild<QCheckBox*>("onlyShown")->setChecked(true);
    // The search is typed in lower case and still has to find "Орлова". The file saved next goes
    // to the same path, so Белов missing from it also shows that the old contents were replaced.
    typeInto(window.findChild<QLineEdit*>("studentSearch"), "орлова");
    settle(window);
    m_env->presenter.clear();
    QTest::mouseClick(window.findChild<QPushButton*>("saveJournal"), Qt::LeftButton);
    QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
    QVERIFY2(
        m_env->presenter.notices()[0].text.starts_with("Сохранено строк: 1 (что показано: поиск «орлова»"),
        m_env->presenter.notices()[0].text.c_str());
    QVERIFY(bytesOf(path).contains("Орлова") && !bytesOf(path).contains("Белов"));
    // Takes the limit off again before the next save, which is about the place chosen and not
    // about the rows.
    window.findChild<QCheckBox*>("onlyShown")->setChecked(false);

    // Never into the store.
    const std::filesystem::path inStore = m_env->store().directory() / "журнал.csv";
    window.setTableChooser(
        [&](const QString&, const QString&) { return QString::fromStdString(utf8Of(inStore)); });
    // The chooser now points into the store's own directory. The answer must be a warning, and no
    // file may be left behind, not even an empty one.
    m_env->presenter.clear();
    QTest::mouseClick(window.findChild<QPushButton*>("saveJournal"), Qt::LeftButton);
    QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
    QCOMPARE(m_env->presenter.notices()[0].icon, Notice::Icon::Warning);
    QVERIFY(!std::filesystem::exists(inStore));
}

void TestTeacherClasses::theItemTabShowsTheTestsStatistics_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<bool>("warned");

    // Scores 4 8 7 5 8 6 6 6 7; 7А's questions were missed in turn (α high), 10В's each their own
    // (α below zero), which leaves the whole below 0,5.
    QTest::newRow("все") << "все"
                         << QStringList{"Попыток: 9", "Средний балл: 6,33", "Медиана балла: 6,00",
                                        "Стандартное отклонение балла: 1,32", "Альфа Кронбаха: 0,43"}
                         << true;
    // Worked out for 4 8 7 5 8: the sum is 32, so the mean is 6,40; the squared deviations add up
    // to 13,2, and 13,2 / 4 = 3,3 has the root 1,82. The variances of the seven questions add up
    // to 1,1, so α = 7/6 · (1 − 1,1 / 3,3) = 0,78.
    QTest::newRow("7А") << "7А"
                        << QStringList{"Попыток: 5", "Средний балл: 6,40", "Медиана балла: 7,00",
                                       "Стандартное отклонение балла: 1,82", "Альфа Кронбаха: 0,78"}
                        << false;
    // One attempt has no spread, so neither the deviation nor α exists. A missing α isn't a low
    // one, hence no warning. The text ends at the bracket because a reason follows it.
    QTest::newRow("7Б: one attempt") << "7Б"
                                     << QStringList{"Попыток: 1", "Средний балл: 6,00",
                                                    "Стандартное отклонение балла: нет",
                                                    "Альфа Кронбаха: нет ("}
                                     << false;
    // Five questions were each missed once in three attempts, with a variance of 1/3 each, 5/3
    // together, while the scores 6 6 7 vary by 1/3. So α = 7/6 · (1 − 5) = -4,67.
    QTest::newRow("10В: α low") << "10В"
                                << QStringList{"Попыток: 3", "Средний балл: 6,33", "Альфа Кронбаха: -4,67"}
                                << true;
}

void TestTeacherClasses::theItemTabShowsTheTestsStatistics() {
    QFETCH(QString, className);
    QFETCH(QStringList, figures);
    QFETCH(bool, warned);
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    chooseClass(window, className);
    // isVisible() is true only for a widget whose tab is in front, so the item tab has to be
    // opened before the warning is checked.
    window.findChild<QTabWidget*>("tables")->setCurrentIndex(2);
    const QString text = window.findChild<QLabel*>("testStatistics")->text();
    for (const QString& figure : figures) QVERIFY2(text.contains(figure), qPrintable(text + " / " + figure));
    auto* warning = window.findChild<QLabel*>("alphaWarning");
    QCOMPARE(warning->isVisible(), warned);
    if (warned) QVERIFY(warning->text().contains("ниже 0,5"));
    // A screen reader hears the figures themselves.
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(window.findChild<QLabel*>("testStatistics"));
    QVERIFY(face && face->text(QAccessible::Name).contains(figures.front()));
}

void TestTeacherClasses::theItemTableSaysWhatEachRowIs() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    auto* items = window.findChild<QTableView*>("itemsTable");
    // Variants 1 to 5 were all taken here; 7Б took only variant 5.
    chooseClass(window, "7Б");
    const QStringList variants = column(items, "Вариант");
    // Seven questions appear once for the variants taken together and once for variant 5, which
    // makes 14 rows. Variants that other classes took must not appear.
    QCOMPARE(variants.count("все"), 7);
    QCOMPARE(variants.count("5"), 7);
    QCOMPARE(variants.size(), 14);
    const QStringList questions = column(items, "Вопрос");
    const QStringList texts = column(items, "Текст вопроса");
    const QStringList keys = column(items, "Верный ответ");
    const QStringList why = column(items, "Почему нет индекса");
    for (int row = 0; row < variants.size(); ++row) {
        const int question = questions[row].toInt();
        // simplified() turns line breaks and runs of spaces into single spaces, since the table
        // shows a caption on one line.
        QCOMPARE(texts[row], QString::fromStdString(questionCaption(question)).simplified());
        // One caption is also spelled out, so the test doesn't rest on questionCaption agreeing
        // with itself.
        if (question == 4) QCOMPARE(texts[row], QString("4. Какой период у этой функции"));
        // The right option depends on the variant, so the rows that join the variants leave the
        // cell empty.
        QCOMPARE(keys[row],
                 variants[row] == "все" ? QString() : QString::number(keyFor(5).optionFor(question)));
        // One attempt: too few for an index.
        QCOMPARE(why[row], QString("меньше 10 попыток"));
    }
}

void TestTeacherClasses::theClassControlsAreReachedByTabAndNamed() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    // Keyboard focus exists only in an active window; without this wait focusWidget() could be
    // null.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    settle(window);
    auto* box = window.findChild<QWidget*>("showUnfinished");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // The names are in the order Tab must visit them, starting from the box before them.
    // focusWidget() is asked again after each key, because the key has moved the focus.
    for (const char* name : {"classFilter", "assignClass", "classesMenu", "studentSearch"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(), name);
    }
    // The class filter by its letter, and its choice by the arrow keys.
    QTest::sendKeyEvent(QTest::Click, &window, static_cast<Qt::Key>(QChar(u'К').unicode()),
                        QStringLiteral("к"), Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString("classFilter"));
    // The filter stands at "все", the first entry, so one step down gives "10В", the second.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle(window);
    QCOMPARE(window.shownClass(), std::optional<std::string>("10В"));
    // The journal's tab and its button.
    auto* tabs = window.findChild<QTabWidget*>("tables");
    tabs->setCurrentIndex(3);
    // The ampersand marks the tab's shortcut letter and isn't part of the title the teacher sees.
    QCOMPARE(tabs->tabText(3).remove('&'), QString("Журнал"));
    auto* save = window.findChild<QPushButton*>("saveJournal");
    QVERIFY(save->isVisible() && save->focusPolicy() & Qt::TabFocus);
    QVERIFY(!save->accessibleName().isEmpty());
}

void TestTeacherClasses::thePdfHasTheClassesJournalAndStatistics() {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    showAll(window);
    chooseClass(window, "10В");
    TempDir out;
    const std::filesystem::path pdf = out.path() / "report.pdf";
    // writePdf returns a problem if there was one, so an empty result means the report was
    // written.
    QVERIFY(!window.writePdf(QString::fromStdString(utf8Of(pdf))));
    QProcess reader;
    // The dash sends the text to standard output, where the test can read it without another file.
    reader.start(pdftotext, {QString::fromStdString(utf8Of(pdf)), "-"});
    QVERIFY(reader.waitForFinished(20000));
    // Words the reader may break across lines are looked for without the breaks.
    const QString text = QString::fromUtf8(reader.readAllStandardOutput()).simplified();
    for (const QString& whole :
         {QString("Статистика теста"), QString("Средний балл: 6,33"), QString("Альфа Кронбаха: -4,67"),
          QString("ниже 0,5"), QString("Журнал класса 10В"), QString("Орлова"), QString("Белов")})
        QVERIFY2(text.contains(whole), qPrintable(whole + " not in:\n" + text));
    // The other classes are in no table of it.
    QVERIFY(!text.contains("Иванов"));
    QVERIFY(!text.contains("sidorov"));

    // What is shown: the journal's page holds the student searched for alone.
    window.findChild<QCheckBox*>("onlyShown")->setChecked(true);
    typeInto(window.findChild<QLineEdit*>("studentSearch"), "белов");
    settle(window);
    QVERIFY(!window.writePdf(QString::fromStdString(utf8Of(pdf))));
    reader.start(pdftotext, {QString::fromStdString(utf8Of(pdf)), "-"});
    QVERIFY(reader.waitForFinished(20000));
    const QString shown = QString::fromUtf8(reader.readAllStandardOutput()).simplified();
    const qsizetype journalAt = shown.indexOf("Журнал класса 10В");
    QVERIFY2(journalAt >= 0, qPrintable(shown));
    // Cut from the journal's heading to the next item analysis heading, because the search narrows
    // the journal and other pages aren't judged here. The check above makes sure the start isn't
    // -1.
    const QString journalPage =
        shown.mid(journalAt, shown.indexOf("Анализ заданий за период", journalAt) - journalAt);
    QVERIFY2(journalPage.contains("Белов") && !journalPage.contains("Орлова"), qPrintable(journalPage));
}

void TestTeacherClasses::theClassDialogsAreNamedAndTyped() {
    const auto everyControlNamed = [](QDialog& dialog) {
        dialog.show();
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // Controls that can't take the focus or are hidden are passed over. So are the inner
            // parts of a combo box, such as its line edit, because the name is expected on the
            // combo box itself.
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&dialog) ||
                qobject_cast<QComboBox*>(control->parentWidget()))
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    };
    ClassChoiceDialog choice({"10В", "7А"}, 3);
    everyControlNamed(choice);
    auto* name = choice.findChild<QComboBox*>("className");
    // Nothing is put in for the teacher: an empty field takes the students out of their class.
    QCOMPARE(choice.className(), QString());
    QCOMPARE(name->count(), 2);
    // What is typed needn't be in the list, and the spaces around it are dropped. Choosing an
    // entry afterwards replaces the typed text.
    typeInto(name->lineEdit(), "  8В ");
    QCOMPARE(choice.className(), QString("8В"));
    name->setCurrentIndex(1);
    QCOMPARE(choice.className(), QString("7А"));

    ClassRenameDialog rename({"10В", "7А"});
    everyControlNamed(rename);
    rename.findChild<QComboBox*>("renamedClass")->setCurrentIndex(1);
    typeInto(rename.findChild<QLineEdit*>("newClassName"), " 8А");
    QCOMPARE(rename.from(), QString("7А"));
    QCOMPARE(rename.to(), QString("8А"));

    ClassRemoveDialog remove({"10В", "7А"});
    everyControlNamed(remove);
    // Unlike the dialog for assigning a class, this one starts with the first class chosen.
    QCOMPARE(remove.className(), QString("10В"));
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(TestTeacherClasses)
#include "tst_teacherclasses.moc"
