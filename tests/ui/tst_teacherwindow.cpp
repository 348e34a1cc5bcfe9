/*
 * Drives the teacher's results window as a teacher would and checks what its tables, charts,
 * notices and saved files then show. A test fills a record store, opens the window on it with a
 * fixed day as today, finds the controls by object name, and calls settle() so that pending work
 * is done before it reads a model. The store that init() fills is small, and the expected counts
 * throughout follow from its six results. The tests of long tables and of painting fill a store of
 * their own. Saved tables are compared byte for byte with what exportReport() writes for the same
 * period.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <filesystem>

#include "common/utf8Path.h"
#include "lab/FolderResultsStore.h"
#include "lab/resultsReportSource.h"
#include "quiz/testAttempt.h"
#include "report/exportReport.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "teacherAttempts.h"
#include "testSupport.h"
#include "ui/TeacherWindow.h"
#include "ui/teacherCharts.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// Handed to the window as today, so the tests do not depend on the clock. The dates of the later
// lesson in init() and in WithUnfinished are written out and must stay equal to it.
const QDate lessonDay(2026, 12, 31);

// Results from before the attempt log of three students, the i-th of them login number
// i * 7 % 11 % 3, with grades 2 to 5 in turn.
void storeManyResults(RecordStore& store, int count) {
    // The surname of the third account is long on purpose: the painting test needs a text that
    // does not fit its column. His first name has "ё", which the search tests rely on.
    storeAccounts(store, {{"ivanov", "1", false, "Иванов", "Иван"},
                          {"petrova", "2", false, "Петрова", "Анна"},
                          {"sidorov", "3", false, "Константинопольский-Преображенский", "Пётр"}});
    // The order matters: the index into this list is the login number of the formula, and the
    // tests repeat that formula to work out their counts.
    const std::vector<std::string> logins{"ivanov", "petrova", "sidorov"};
    std::vector<StoreValue> results;
    // Result 5, for example: 5 * 7 = 35, 35 % 11 = 2, 2 % 3 = 2, so sidorov, with grade 25 % 4 + 2
    // = 3. Of any eleven results in a row ivanov and petrova have four each and sidorov three, so
    // equal grades are spread over all the students.
    for (int i = 0; i < count; ++i) {
        results.push_back(logins[static_cast<std::size_t>(i * 7 % 11 % 3)]);
        results.push_back(std::to_string(i * 5 % 4 + 2));
    }
    // The file is a flat list, a login and then its grade, so the two values must be pushed in
    // that order.
    store.replaceFile(files::results, results);
}

// The folder's results with attempts begun and never finished added, as a seat's start lines
// or the school service give them.
class WithUnfinished : public FolderResultsStore {
public:
    using FolderResultsStore::FolderResultsStore;
    // The two attempts are added to the snapshot just read and not stored, so the folder's files
    // stay as they were and a later read adds the same two again. A read that gave no snapshot is
    // passed on unchanged.
    ResultsRead readResults() override {
        ResultsRead read = FolderResultsStore::readResults();
        if (read.snapshot) {
            read.snapshot->addUnfinished("ivanov",
                                         ResultDetails::started({2026, 12, 31, 9, 20, 0, 180}, 345678));
            read.snapshot->addUnfinished("petrova", ResultDetails::started({2026, 12, 20, 10, 0, 0, 180}, 5));
        }
        return read;
    }
};

}  // namespace

// QtTest runs init() and cleanup() around each test function, and around each row of a data-driven
// one, so a test may write to the store without the next one seeing it.
class TestTeacherWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTodayByDefaultAndEverythingOnRequest();
    void searchSortAndAStudentsAttempts();
    void searchesALongTableWhileItSorts();
    void theTablesPaintTheirTextsAsTheStyleDoes();
    void chartsCountThePeriod();
    void savesTheThreeTablesOfThePeriod();
    void writesAPdfReportAndNothingIntoTheStore();
    void namesItsControlsAndFitsTheScreen();
    void aDamagedLogIsToldNotHidden();
    void showsTheUnfinishedAttemptsWhenAsked_data();
    void showsTheUnfinishedAttemptsWhenAsked();
    void theUnfinishedBoxIsReachedAndTickedByKeyboard();

private:
    // Owns the store and the presenter that the windows are given by reference. The windows are
    // local to the tests, so they are gone before cleanup() resets this.
    std::unique_ptr<TestEnvironment> m_env;
};

// The order of the calls gives the results their numbers: 1 is the old one, 2 and 3 are of the
// 20th, 4 to 6 of the 31st. The number before the time is how many of the eight answers are wrong,
// and the one before that is the variant: result 2 is ivanov's, variant 2, with 8 - 4 = 4 right.
void TestTeacherWindow::init() {
    m_env = std::make_unique<TestEnvironment>();
    RecordStore& store = m_env->store();
    storeAccounts(store,
                  {{"ivanov", "1", false, "Иванов", "Иван"}, {"petrova", "2", false, "Петрова", "Анна"}});
    // A result from before the attempt log, then two lessons.
    store.replaceFile(files::results, {std::string("ivanov"), std::string("3")});
    finishAs(store, "ivanov", 2, 4, {2026, 12, 20, 10, 15, 0, 180});
    finishAs(store, "petrova", 3, 0, {2026, 12, 20, 10, 20, 0, 180});
    finishAs(store, "ivanov", 2, 1, {2026, 12, 31, 9, 5, 0, 180});
    finishAs(store, "petrova", 1, 3, {2026, 12, 31, 9, 7, 0, 180});
    finishAs(store, "ivanov", 4, 0, {2026, 12, 31, 9, 40, 0, 180});
}

void TestTeacherWindow::cleanup() { m_env.reset(); }

void TestTeacherWindow::showsTodayByDefaultAndEverythingOnRequest() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    QCOMPARE(window.windowTitle(), QString("Результаты тестирования"));
    auto* table = window.findChild<QTableView*>("resultsTable");
    QCOMPARE(table->model()->rowCount(), 3);
    // Today's rows keep their numbers from the whole list: the first one is 4, not 1.
    QCOMPARE(table->model()->index(0, 0).data().toString(), QString("4"));
    QCOMPARE(table->model()->index(0, 6).data().toString(), QString("31.12.2026"));
    QCOMPARE(table->model()->index(0, 7).data().toString(), QString("09:05"));
    // Result 4 has one wrong answer, and it is to question 2, the first question column. For a key
    // of 1, 2 or 3 the formula gives 2, 3 or 1, so the option expected here differs from the right
    // one.
    QCOMPARE(table->model()->index(0, 10).data().toString(),
             QString::number(keyFor(2).optionFor(2) % 3 + 1) + " ✗");

    chooseSpan(window, TeacherWindow::Span::All);
    QCOMPARE(table->model()->rowCount(), 6);
    // The result from before the log: today's columns, empty details.
    QCOMPARE(table->model()->index(0, 5).data().toString(), QString("3"));
    QCOMPARE(table->model()->index(0, 6).data().toString(), QString());

    chooseSpan(window, TeacherWindow::Span::Chosen);
    window.findChild<QDateTimeEdit*>("periodFrom")->setDate(QDate(2026, 12, 20));
    settle(window);
    window.findChild<QDateTimeEdit*>("periodTo")->setDate(QDate(2026, 12, 20));
    settle(window);
    // One day as both ends takes in the whole of that day: results 2 and 3, from 10:15 and 10:20.
    // They belong to two students, hence two rows in the summary as well.
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(window.findChild<QTableView*>("summaryTable")->model()->rowCount(), 2);

    // The command line's period, to the minute: 09:05 and 09:07 today, not 09:40.
    window.setPeriod({periodBound("2026-12-31T09:05", false), periodBound("2026-12-31T09:07", true)});
    settle(window);
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(window.findChild<QDateTimeEdit*>("periodFrom")->dateTime(), QDateTime(lessonDay, QTime(9, 5)));
    // With no start, the period still leaves out result 1, which has no time to compare with the
    // end. What remains is results 2 and 3, since an end given as a bare date covers that day.
    window.setPeriod({std::nullopt, periodBound("2026-12-20", true)});
    settle(window);
    QCOMPARE(table->model()->rowCount(), 2);
}

void TestTeacherWindow::searchSortAndAStudentsAttempts() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    chooseSpan(window, TeacherWindow::Span::All);
    auto* table = window.findChild<QTableView*>("resultsTable");

    // The search ignores case and narrows both tables: petrova has two results, 3 and 5, and one
    // line in the summary.
    typeInto(window.findChild<QLineEdit*>("studentSearch"), "ПЕТР");
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(window.findChild<QTableView*>("summaryTable")->model()->rowCount(), 1);
    typeInto(window.findChild<QLineEdit*>("studentSearch"), "");
    QCOMPARE(table->model()->rowCount(), 6);

    // Numbers sort as numbers: "Верно" from most to fewest.
    table->sortByColumn(9, Qt::DescendingOrder);
    // From most to fewest the column reads 8, 8, 7, 5, 4 and then the blank of result 1, so row 4
    // holds the last number and row 5 the blank.
    QCOMPARE(table->model()->index(0, 9).data().toString(), QString("8"));
    QCOMPARE(table->model()->index(4, 9).data().toString(), QString("4"));
    QCOMPARE(table->model()->index(5, 9).data().toString(), QString());

    // Choosing a row shows that student's attempts over time, oldest first.
    const QModelIndex ivanovRow =
        table->model()->match(table->model()->index(0, 0), Qt::DisplayRole, "2").value(0);
    // The row is looked up by its number because the sort has moved it. match() compares by
    // "starts with" unless told otherwise, so "2" is unambiguous only while there are fewer than
    // 20 results. Without a match, value(0) gives an invalid index.
    QVERIFY(ivanovRow.isValid());
    table->setCurrentIndex(ivanovRow);
    auto* chart = window.findChild<AttemptsChart*>("studentChart");
    // Results 2, 4 and 6. Result 1 is ivanov's too, but it has no time and gets no point on the
    // chart.
    QCOMPARE(chart->points().size(), 3);
    QCOMPARE(chart->points()[0].when, QString("20.12.2026 10:15"));
    QCOMPARE(chart->points()[0].score, 4);
    QCOMPARE(chart->points()[2].score, 8);
    QVERIFY(chart->accessibleName().contains("Иванов Иван"));
    QVERIFY(chart->accessibleDescription().contains("20.12.2026 10:15: верно 4 из 8, оценка 3"));
}

void TestTeacherWindow::searchesALongTableWhileItSorts() {
    // Enough results that the results table sorts and searches on a worker.
    TestEnvironment env;
    // Must stay at or above the row count from which the table model uses its worker, or the test
    // no longer covers a search during a sort.
    const int recorded = 3000;
    storeManyResults(env.store(), recorded);
    TeacherWindow window(env.store(), env.presenter, lessonDay);
    window.show();
    settle(window);
    chooseSpan(window, TeacherWindow::Span::All);
    auto* table = window.findChild<QTableView*>("resultsTable");
    auto* summary = window.findChild<QTableView*>("summaryTable");
    auto* search = window.findChild<QLineEdit*>("studentSearch");
    QCOMPARE(table->model()->rowCount(), recorded);

    // The rows in the order of the grades, best first, equal grades in the order recorded; and
    // only those of the login or name searched.
    const auto checkShown = [&](const QString& found, int expectedRows) {
        // A failed QVERIFY or QCOMPARE in here returns from the lambda only: the failure is
        // recorded, but the test goes on to its next step.
        const QAbstractItemModel* model = table->model();
        QCOMPARE(model->rowCount(), expectedRows);
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString login = model->index(r, 1).data().toString();
            const QString name =
                model->index(r, 2).data().toString() + " " + model->index(r, 3).data().toString();
            // This comparison ignores case but, unlike the window's search, does not take "ё" for
            // "е". The texts passed in must therefore match the names letter by letter, and
            // without the blanks typed around them.
            QVERIFY2(login.contains(found, Qt::CaseInsensitive) || name.contains(found, Qt::CaseInsensitive),
                     qPrintable(login));
            if (r == 0) continue;
            const int grade = model->index(r, 5).data().toInt();
            const int before = model->index(r - 1, 5).data().toInt();
            QVERIFY(grade <= before);
            // Although the grades go down, the numbers within one grade must go up: a descending
            // sort may not reverse equal rows.
            if (grade == before)
                QVERIFY(model->index(r, 0).data().toInt() > model->index(r - 1, 0).data().toInt());
        }
    };
    int petrova = 0;
    int withP = 0;  // Петрова and Пётр
    // Counted with the formula of storeManyResults() instead of being read from the window. For
    // 3000 results this gives 1090 of petrova's and 1908 of petrova's and sidorov's together; a
    // change to the formula there has to be made here too.
    for (int i = 0; i < recorded; ++i) {
        petrova += i * 7 % 11 % 3 == 1;
        withP += i * 7 % 11 % 3 != 0;
    }

    // Typed while the sort is still being made, a key replacing the search before it ("ПЕТР"
    // alone would find Пётр too).
    table->sortByColumn(5, Qt::DescendingOrder);
    // There is no settle() between the sort and this text, so the search can arrive while the
    // worker is still sorting. The check below then requires both: the rows found, in the order of
    // the grades.
    typeInto(search, "ПЕТРОВ");
    settle(window);
    checkShown("ПЕТРОВ", petrova);
    QCOMPARE(summary->model()->rowCount(), 1);

    // "п" holds Петрова and Пётр, not Иванов Иван; blanks around the text do not count.
    typeInto(search, " п ");
    settle(window);
    checkShown("п", withP);
    QCOMPARE(summary->model()->rowCount(), 2);

    // Cleared: every row again, still in the order of the grades.
    typeInto(search, "");
    settle(window);
    // An empty text is contained in any name, so this call checks only the number of rows and
    // their order.
    checkShown("", recorded);
    QCOMPARE(summary->model()->rowCount(), 3);
}

void TestTeacherWindow::theTablesPaintTheirTextsAsTheStyleDoes() {
    TestEnvironment env;
    storeManyResults(env.store(), 60);
    TeacherWindow window(env.store(), env.presenter, lessonDay);
    window.show();
    settle(window);
    chooseSpan(window, TeacherWindow::Span::All);
    auto* table = window.findChild<QTableView*>("resultsTable");
    // A chosen row, and a surname too long for its column: drawn shortened, by the style.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(2, 2));
    // Row 5 is sidorov's by the formula of storeManyResults(), so the long surname is among the
    // rows painted.
    QVERIFY(table->model()->index(5, 2).data().toString().startsWith("Константинопольский"));
    // The three pictures are taken with the same focus, chosen row and scroll position, so they
    // can differ only by what the delegate draws.
    const QImage own = table->grab().toImage();
    // Kept so that it can be put back: a view does not own its delegate, and the two set below are
    // locals that are destroyed before the window.
    QAbstractItemDelegate* delegate = table->itemDelegate();
    QStyledItemDelegate styled;
    table->setItemDelegate(&styled);
    const QImage plain = table->grab().toImage();
    // The cells as the style paints them without their texts: what the texts add is the ink.
    struct Blank : QStyledItemDelegate {
        void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
            QStyledItemDelegate::initStyleOption(option, index);
            option->text.clear();
        }
    } blank;
    table->setItemDelegate(&blank);
    const QImage empty = table->grab().toImage();
    table->setItemDelegate(delegate);

    // The loops below use one pair of coordinates for all the pictures, so their sizes have to
    // agree first.
    QCOMPARE(own.size(), plain.size());
    // The ink is the number of pixels the texts change, and fewer than one in a hundred of them
    // may differ: with 5000 pixels of ink 49 pass and 50 fail. With no ink at all the check fails
    // too, as 0 < 0 is false, so a table without texts cannot pass.
    int ink = 0;
    int differ = 0;
    // The first and last lines are left out because the comparison reads the line above and the
    // line below.
    for (int y = 1; y + 1 < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            ink += plain.pixel(x, y) != empty.pixel(x, y);
            // A line may sit a pixel higher or lower than the style puts it (Windows' fonts).
            const QRgb pixel = own.pixel(x, y);
            differ += pixel != plain.pixel(x, y) && pixel != plain.pixel(x, y - 1) &&
                      pixel != plain.pixel(x, y + 1);
        }
    }
    // Every text is there, in its place and colour.
    QVERIFY2(differ * 100 < ink, qPrintable(QString("%1 of %2").arg(differ).arg(ink)));
}

void TestTeacherWindow::chartsCountThePeriod() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    auto* grades = window.findChild<BarChart*>("gradeChart");
    // Today: 7 right (4), 5 right (3), 8 right (5).
    QCOMPARE(grades->bars().size(), 4);
    // The bars stand for the grades 2 to 5 in turn. A grade nobody got keeps its bar, with a zero.
    QCOMPARE(grades->bars()[0].valueText, QString("0"));
    QCOMPARE(grades->bars()[1].valueText, QString("1"));
    QCOMPARE(grades->bars()[2].valueText, QString("1"));
    QCOMPARE(grades->bars()[3].valueText, QString("1"));

    auto* questions = window.findChild<BarChart*>("questionChart");
    // Seven bars for questions 2 to 8, so question q is at index q - 2.
    QCOMPARE(questions->bars().size(), 7);
    // Question 2 was wrong in two of today's three attempts, question 8 right in all.
    QCOMPARE(questions->bars()[0].valueText, QString("0,33"));
    QCOMPARE(questions->bars()[6].valueText, QString("1,00"));
    // Variant 2 alone: today that is only ivanov's attempt with one mistake, made in question 2,
    // so 0 right of 1.
    window.findChild<QComboBox*>("questionVariant")->setCurrentIndex(2);
    QCOMPARE(questions->bars()[0].valueText, QString("0,00"));
    // Nobody had variant 5 today. The chart must then be empty, as bars of zero would read as
    // questions nobody could answer.
    window.findChild<QComboBox*>("questionVariant")->setCurrentIndex(5);
    QVERIFY(questions->bars().isEmpty());

    // The chart is painted, not left blank.
    const QImage picture = grades->grab().toImage();
    // One attempt today earned a 5, so its bar must leave at least one pixel of exactly that
    // grade's colour. The search stops at the first one.
    bool coloured = false;
    for (int y = 0; y < picture.height() && !coloured; ++y)
        for (int x = 0; x < picture.width() && !coloured; ++x)
            coloured = picture.pixelColor(x, y) == gradeColour(5);
    QVERIFY(coloured);
}

void TestTeacherWindow::savesTheThreeTablesOfThePeriod() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    TempDir out;
    const std::vector<std::pair<QString, Report>> buttons{
        {"saveResults", Report::Results}, {"saveSummary", Report::Summary}, {"saveItems", Report::Items}};
    for (const auto& [button, report] : buttons) {
        const std::filesystem::path path = out.path() / (button.toStdString() + ".csv");
        // Takes the place of the file dialog. The lambda refers to this turn's path, so it has to
        // be set anew for each button, before the click.
        window.setTableChooser(
            [&](const QString&, const QString&) { return QString::fromStdString(utf8Of(path)); });
        // Drops the notice of the button before, so that the count of one and the index 0 below
        // mean this save.
        m_env->presenter.clear();
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        // Waiting for the notice comes first: only then is the file read and compared.
        QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
        const std::filesystem::path expected = out.path() / ("expected-" + button.toStdString() + ".csv");
        QVERIFY(exportReport(m_env->store(), report, utf8Of(expected), window.period()).ok);
        QCOMPARE(bytesOf(path), bytesOf(expected));
        QVERIFY(m_env->presenter.notices()[0].text.starts_with("Сохранено строк: "));
    }
    // The window was left on today, so the file holds the later lesson and nothing of the earlier
    // one.
    QVERIFY(bytesOf(out.path() / "saveResults.csv").find("31.12.2026") != std::string::npos);
    QVERIFY(bytesOf(out.path() / "saveResults.csv").find("20.12.2026") == std::string::npos);
}

void TestTeacherWindow::writesAPdfReportAndNothingIntoTheStore() {
    // Taken before the window opens and compared at the very end, so it covers opening the window,
    // the report written elsewhere and the one refused.
    const auto before = m_env->temporary.snapshot();
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    TempDir out;
    const QString pdf = QString::fromStdString(utf8Of(out.path() / pathFromUtf8("отчёт.pdf")));
    window.setPdfChooser([&](const QString&, const QString&) { return pdf; });
    QTest::mouseClick(window.findChild<QPushButton*>("saveReportPdf"), Qt::LeftButton);
    QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
    QCOMPARE(m_env->presenter.notices()[0].text,
             "Отчёт сохранён (весь период: сегодня, 31.12.2026) — " + pdf.toStdString());
    QCOMPARE(m_env->presenter.notices()[0].icon, Notice::Icon::Information);
    QVERIFY(bytesOf(pathFromUtf8(pdf.toStdString())).starts_with("%PDF"));

    // Not into the store folder, whatever the name.
    const QString inStore = QString::fromStdString(utf8Of(m_env->temporary.directory() / "отчёт.pdf"));
    window.setPdfChooser([&](const QString&, const QString&) { return inStore; });
    QTest::mouseClick(window.findChild<QPushButton*>("saveReportPdf"), Qt::LeftButton);
    // The notice of the first report is still in the list, so the refusal is looked for in the
    // last one.
    QVERIFY(m_env->presenter.notices().back().text.find("нельзя сохранить в папку с файлами программы") !=
            std::string::npos);
    QCOMPARE(m_env->temporary.snapshot(), before);
}

void TestTeacherWindow::namesItsControlsAndFitsTheScreen() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    // As wide as its controls where the screen has room (their width follows the system's
    // fonts), never wider than the screen; a laptop's smaller screen scrolls it (the laptop tests).
    QVERIFY(window.width() <= window.screen()->availableGeometry().width());
    // The height has a fixed limit of 680 pixels whatever the screen, while the width above is
    // held to the screen the test runs on.
    QVERIFY(window.height() <= 720 - 40);
    QVERIFY(window.minimumSizeHint().width() <= 1280);
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Only what the keyboard can reach needs a name here. Controls hidden within the window
        // are passed over, and isVisibleTo() asks about that without regard to the window itself.
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&window)) continue;
        // The inner parts of a table, a date box or a list box speak through their owner.
        if (qobject_cast<QTableView*>(control->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(control->parentWidget()) || qobject_cast<QTabWidget*>(control))
            continue;
        // A control without an accessible interface fails like one without a name, and the message
        // gives its object name.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
    QVERIFY(window.findChild<BarChart*>("gradeChart")->accessibleDescription().contains("«5»: 1"));
}

void TestTeacherWindow::aDamagedLogIsToldNotHidden() {
    // Replaces the log that init() filled, before the window is made, so the window's first read
    // already meets the damage.
    m_env->temporary.write(attemptLogFile, "not a log\r\n");
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    // Exactly one notice: the tables and charts that share the log must not each report it. The
    // status line names the file as well, so the message remains after the notice is closed.
    QCOMPARE(m_env->presenter.notices().size(), std::size_t(1));
    QVERIFY(m_env->presenter.notices()[0].text.find(attemptLogFile) != std::string::npos);
    QVERIFY(window.findChild<QLabel*>("status")->text().contains(attemptLogFile));
}

void TestTeacherWindow::showsTheUnfinishedAttemptsWhenAsked_data() {
    QTest::addColumn<int>("span");
    QTest::addColumn<bool>("shown");
    // A blank stands for an unfinished attempt, which has no number. Its place shows the order by
    // time: the one of 09:20 comes between result 5 of 09:07 and result 6 of 09:40.
    QTest::addColumn<QStringList>("numbers");  // the results table's first column, row by row
    // The same whether the rows are shown or not. For all time it is the 6 results, the one
    // without a time included, and 2 unfinished: 8 begun.
    QTest::addColumn<QString>("begun");        // the status line's count
    // Today: three results and ivanov's attempt begun at 09:20 (variant 345678) and not finished.
    const auto today = static_cast<int>(TeacherWindow::Span::Today);
    const auto all = static_cast<int>(TeacherWindow::Span::All);
    QTest::newRow("today, results only")
        << today << false << QStringList{"4", "5", "6"} << "Начато попыток: 4, из них не завершено: 1.";
    QTest::newRow("today, with unfinished")
        << today << true << QStringList{"4", "5", "", "6"} << "Начато попыток: 4, из них не завершено: 1.";
    QTest::newRow("all time, results only") << all << false << QStringList{"1", "2", "3", "4", "5", "6"}
                                            << "Начато попыток: 8, из них не завершено: 2.";
    // petrova's began on the 20th before that lesson's results; the oldest result has no time.
    QTest::newRow("all time, with unfinished")
        << all << true << QStringList{"1", "", "2", "3", "4", "5", "", "6"}
        << "Начато попыток: 8, из них не завершено: 2.";
}

void TestTeacherWindow::showsTheUnfinishedAttemptsWhenAsked() {
    QFETCH(int, span);
    QFETCH(bool, shown);
    QFETCH(QStringList, numbers);
    QFETCH(QString, begun);
    WithUnfinished store(m_env->store());
    TeacherWindow window(store, m_env->presenter, lessonDay);
    window.show();
    settle(window);
    chooseSpan(window, static_cast<TeacherWindow::Span>(span));
    auto* box = window.findChild<QCheckBox*>("showUnfinished");
    QVERIFY(box);
    // The box starts unticked, so the rows with false check the window as it opens.
    QVERIFY(!box->isChecked());
    box->setChecked(shown);
    settle(window);

    const QAbstractItemModel* table = window.findChild<QTableView*>("resultsTable")->model();
    QStringList shownNumbers;
    for (int row = 0; row < table->rowCount(); ++row) shownNumbers << table->index(row, 0).data().toString();
    QCOMPARE(shownNumbers, numbers);
    // The state column is added after the others, so the numbers of the columns before it hold in
    // both cases.
    const int stateColumn = 18;
    QCOMPARE(table->columnCount(), shown ? stateColumn + 1 : stateColumn);
    if (shown) {
        QCOMPARE(table->headerData(stateColumn, Qt::Horizontal).toString(), QString("Состояние"));
        for (int row = 0; row < table->rowCount(); ++row) {
            const bool finished = !table->index(row, 0).data().toString().isEmpty();
            QCOMPARE(table->index(row, stateColumn).data().toString(),
                     QString(finished ? "завершена" : "не завершена"));
            if (finished) continue;
            QCOMPARE(table->index(row, 5).data().toString(), QString());  // no grade
            QCOMPARE(table->index(row, 10).data().toString(), QString());  // no answers
        }
        // ivanov's unfinished attempt is the row just above his result 6: row 3 - 1 = 2 for today,
        // 7 - 1 = 6 for all time.
        const int ivanovsRow = static_cast<int>(numbers.indexOf("6")) - 1;
        QCOMPARE(table->index(ivanovsRow, 1).data().toString(), QString("ivanov"));
        QCOMPARE(table->index(ivanovsRow, 2).data().toString(), QString("Иванов"));
        QCOMPARE(table->index(ivanovsRow, 7).data().toString(), QString("09:20"));
        QCOMPARE(table->index(ivanovsRow, 8).data().toString(), QString("345678"));
    }
    QVERIFY2(window.findChild<QLabel*>("status")->text().contains(begun),
             qPrintable(window.findChild<QLabel*>("status")->text()));

    // The summary counts them either way: ivanov began one more than he finished.
    const QAbstractItemModel* summary = window.findChild<QTableView*>("summaryTable")->model();
    QCOMPARE(summary->headerData(5, Qt::Horizontal).toString(), QString("Начато"));
    const QModelIndex ivanov = summary->match(summary->index(0, 0), Qt::DisplayRole, "ivanov").value(0);
    QVERIFY(ivanov.isValid());
    // For today this is 3 begun against 2 finished, for all time 5 against 4.
    QCOMPARE(summary->index(ivanov.row(), 5).data().toInt(),
             summary->index(ivanov.row(), 4).data().toInt() + 1);

    // The results saved are the ones shown.
    TempDir out;
    const std::filesystem::path path = out.path() / "results.csv";
    window.setTableChooser(
        [&](const QString&, const QString&) { return QString::fromStdString(utf8Of(path)); });
    QTest::mouseClick(window.findChild<QPushButton*>("saveResults"), Qt::LeftButton);
    QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
    const std::filesystem::path expected = out.path() / "expected.csv";
    // The expected file is read through the same WithUnfinished store and given the same choice as
    // the box; without either it would lack the unfinished rows.
    QVERIFY(exportReport(resultsReportSource(store), Report::Results, utf8Of(expected),
                         ReportOptions(window.period(), shown))
                .ok);
    QCOMPARE(bytesOf(path), bytesOf(expected));
    // Both sides are true or false together: the words must be in the file when the box is ticked
    // and absent when it is not.
    QCOMPARE(bytesOf(path).find("не завершена") != std::string::npos, shown);
}

void TestTeacherWindow::theUnfinishedBoxIsReachedAndTickedByKeyboard() {
    WithUnfinished store(m_env->store());
    TeacherWindow window(store, m_env->presenter, lessonDay);
    window.show();
    // Keyboard focus and mnemonics work only in an active window, so the keys below would go
    // nowhere without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    settle(window);
    auto* box = window.findChild<QCheckBox*>("showUnfinished");
    QCOMPARE(box->accessibleName(), QString("Незавершённые попытки"));
    QVERIFY(!box->accessibleDescription().isEmpty());
    // Next after the period: its dates are left out while a span is chosen.
    auto* span = window.findChild<QComboBox*>("periodSpan");
    span->setFocus();
    QTRY_VERIFY(span->hasFocus());
    // Sent to whatever widget holds the focus, as a real key press would be, so the step to the
    // box tests the window's own tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(box->isChecked());
    settle(window);
    QCOMPARE(window.findChild<QTableView*>("resultsTable")->model()->columnCount(), 19);
    // And by its letter.
    QTest::sendKeyEvent(QTest::Click, &window, static_cast<Qt::Key>(QChar(u'Ш').unicode()),
                        QStringLiteral("ш"), Qt::AltModifier);
    // A mnemonic clicks as a button is clicked: after a moment.
    QTRY_VERIFY(!box->isChecked());
    settle(window);
    QCOMPARE(window.findChild<QTableView*>("resultsTable")->model()->columnCount(), 18);
}

// Makes the application object and runs the private slots. The class has Q_OBJECT in a source
// file, so the generated .moc must be included after its definition.
QTEST_MAIN(TestTeacherWindow)
#include "tst_teacherwindow.moc"
