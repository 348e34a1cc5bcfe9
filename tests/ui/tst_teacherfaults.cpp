/*
 * Drives the teacher's window, and in one case its chart alone, over six finished attempts and
 * checks what reaches the user: saved files, notices, the status line and the columns kept in
 * view. Every run of a test starts from a fresh TestEnvironment, whose store feeds the window and
 * whose presenter records the notices. The tests find widgets by object name, act on them by
 * mouse, keyboard or setter, and wait for the window to settle or poll before reading results.
 * Chooser lambdas replace the file dialogs, so a click on a save button waits for nobody.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <filesystem>

#include "common/utf8Path.h"
#include "quiz/testAttempt.h"
#include "report/exportReport.h"
#include "store/storeFiles.h"
#include "teacherAttempts.h"
#include "testSupport.h"
#include "ui/FrozenColumns.h"
#include "ui/TeacherWindow.h"
#include "ui/teacherCharts.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// The lesson day handed to each window. The later three attempts made in init() fall on it, so a
// window with an untouched period shows 3 of the 6.
const QDate lessonDay(2026, 12, 31);

}  // namespace

// The teacher's window as a teacher met it: what it saved and printed without saying so, a
// period the wrong way round, and a status line a screen reader did not read.
class TestTeacherFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savesWhatIsShownOrTheWholePeriodAndSaysWhich_data();
    void savesWhatIsShownOrTheWholePeriodAndSaysWhich();
    void refusesAPeriodThatEndsBeforeItStarts();
    void theStatusLineReachesAScreenReader();
    void theAttemptsChartHasATimeAxis();
    void whoARowIsAboutStaysInViewSideways();

private:
    // Lives for one run: Qt Test calls init() and cleanup() around each data row as well, so no
    // row sees the notices or files of another.
    std::unique_ptr<TestEnvironment> m_env;
};

void TestTeacherFaults::init() {
    m_env = std::make_unique<TestEnvironment>();
    RecordStore& store = m_env->store();
    // «Петров» is also the beginning of «Петрова», so one search finds two of the three students.
    storeAccounts(store, {{"ivanov", "1", false, "Иванов", "Иван"},
                          {"petrova", "2", false, "Петрова", "Алёна"},
                          {"petrov", "3", false, "Петров", "Олег"}});
    // Three attempts on 20 December and three on the 31st, two for each student. The tests count
    // on this: 6 for all time, 3 on the lesson day, 4 for the search «петров», 2 from 09:06 on the
    // lesson day. A change here changes those numbers.
    finishAs(store, "ivanov", 2, 4, {2026, 12, 20, 10, 15, 0, 180});
    finishAs(store, "petrova", 3, 0, {2026, 12, 20, 10, 20, 0, 180});
    finishAs(store, "petrov", 1, 2, {2026, 12, 20, 10, 25, 0, 180});
    finishAs(store, "ivanov", 2, 1, {2026, 12, 31, 9, 5, 0, 180});
    finishAs(store, "petrova", 1, 3, {2026, 12, 31, 9, 7, 0, 180});
    finishAs(store, "petrov", 4, 0, {2026, 12, 31, 9, 40, 0, 180});
}

// The windows are locals of the test functions, so they are gone before the store they refer to is
// released.
void TestTeacherFaults::cleanup() { m_env.reset(); }

// The first and third rows differ only in the file's extension, which also picks the content
// checks at the end of the test.
void TestTeacherFaults::savesWhatIsShownOrTheWholePeriodAndSaysWhich_data() {
    QTest::addColumn<bool>("onlyShown");
    QTest::addColumn<QString>("file");
    QTest::newRow("what is shown, CSV") << true << "shown.csv";
    QTest::newRow("the whole period, CSV") << false << "whole.csv";
    QTest::newRow("what is shown, workbook") << true << "shown.xlsx";
}

void TestTeacherFaults::savesWhatIsShownOrTheWholePeriodAndSaysWhich() {
    QFETCH(bool, onlyShown);
    QFETCH(QString, file);
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    chooseSpan(window, TeacherWindow::Span::All);
    auto* table = window.findChild<QTableView*>("resultsTable");
    typeInto(window.findChild<QLineEdit*>("studentSearch"), "петров");
    // The column is looked up by its heading, so the test survives a change of column order; -1
    // means not found.
    int right = -1;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        if (table->model()->headerData(column, Qt::Horizontal).toString() == "Верно") right = column;
    QVERIFY(right >= 0);
    table->sortByColumn(right, Qt::DescendingOrder);
    // Two students with two attempts each leave 4 rows. The count is polled, so the search may
    // take effect a little later than the typing.
    QTRY_COMPARE(table->model()->rowCount(), 4);
    auto* only = window.findChild<QCheckBox*>("onlyShown");
    QVERIFY(only);
    // Set after the search and the sort, so both are in force in the whole-period case too: 4 rows
    // are on screen, yet 6 must be saved.
    only->setChecked(onlyShown);

    TempDir out;
    const std::filesystem::path path = out.path() / file.toStdString();
    // Answers in place of the file dialog. The lambda holds path by reference, so path has to
    // outlive the save, which the wait for the notice below ensures.
    window.setTableChooser([&](const QString&, const QString&) { return QString::fromStdString(utf8Of(path)); });
    QTest::mouseClick(window.findChild<QPushButton*>("saveResults"), Qt::LeftButton);
    QTRY_COMPARE(m_env->presenter.notices().size(), std::size_t(1));
    const Notice notice = m_env->presenter.notices()[0];
    // Done, not gone wrong: the information icon.
    QCOMPARE(notice.icon, Notice::Icon::Information);
    const QString text = QString::fromStdString(notice.text);
    if (onlyShown) {
        QVERIFY2(text.startsWith("Сохранено строк: 4 (что показано: поиск «петров», по столбцу «Верно», по убыванию)"),
                 qPrintable(text));
    } else {
        QVERIFY2(text.startsWith("Сохранено строк: 6 (весь период: всё время)"), qPrintable(text));
        const std::filesystem::path expected = out.path() / "expected.csv";
        // The reference is the same report written straight from the store for the window's
        // period. Equal bytes mean that neither the search nor the sort order got into the file.
        QVERIFY(exportReport(m_env->store(), Report::Results, utf8Of(expected), window.period()).ok);
        QCOMPARE(bytesOf(path), bytesOf(expected));
    }
    if (file.endsWith(".csv") && onlyShown) {
        // Lines end in CRLF, and the empty piece after the last one is dropped. One heading and 4
        // rows make 5.
        const QStringList lines = QString::fromStdString(bytesOf(path)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        // The shown order: most right first, and only the two students found.
        QVERIFY(lines[1].contains("petrova") && lines[1].contains(";8;"));
        // "petrova" contains "petrov", so this one check accepts both students found and rejects
        // ivanov.
        for (const QString& line : lines.mid(1)) QVERIFY(line.contains("petrov"));
    }
    // A workbook is a ZIP archive, which begins with the letters PK; its cells are not read here.
    if (file.endsWith(".xlsx")) QVERIFY(bytesOf(path).starts_with("PK"));
}

// Turns the period round through the two date editors, checks the refusal in the status line, the
// table and both save buttons, then mends the period in the same window to show that it recovers.
void TestTeacherFaults::refusesAPeriodThatEndsBeforeItStarts() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    chooseSpan(window, TeacherWindow::Span::Chosen);
    window.findChild<QDateTimeEdit*>("periodFrom")->setDateTime(QDateTime(lessonDay, QTime(10, 0)));
    settle(window);
    window.findChild<QDateTimeEdit*>("periodTo")->setDateTime(QDateTime(QDate(2026, 12, 20), QTime(23, 59)));
    settle(window);
    const QString status = window.findChild<QLabel*>("status")->text();
    QVERIFY2(status.startsWith("Начало периода («с» 31.12.2026 10:00) позже его конца («по» 20.12.2026 23:59)"),
             qPrintable(status));
    // The store has attempts on both dates, so the empty table comes from the refusal and not from
    // a lack of data.
    QCOMPARE(window.findChild<QTableView*>("resultsTable")->model()->rowCount(), 0);

    // Saving and printing are refused with the same words, nothing asked or written.
    bool asked = false;
    // Both choosers only note that they were called; the flag must still be false after the two
    // clicks.
    window.setTableChooser([&](const QString&, const QString&) {
        asked = true;
        return QString();
    });
    window.setPdfChooser([&](const QString&, const QString&) {
        asked = true;
        return QString();
    });
    for (const char* button : {"saveResults", "saveReportPdf"}) {
        // Cleared for each button, so the single notice counted below belongs to this click.
        m_env->presenter.clear();
        QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(m_env->presenter.notices().size(), std::size_t(1));
        QVERIFY(m_env->presenter.notices()[0].text.starts_with("Начало периода"));
        QCOMPARE(m_env->presenter.notices()[0].icon, Notice::Icon::Warning);
    }
    QVERIFY(!asked);

    // Set the right way round, the period shows again.
    window.findChild<QDateTimeEdit*>("periodTo")->setDateTime(QDateTime(lessonDay, QTime(23, 59)));
    settle(window);
    // A start of 09:06 leaves out the attempt of 09:05 and keeps those of 09:07 and 09:40, hence 2
    // rows.
    window.findChild<QDateTimeEdit*>("periodFrom")->setDateTime(QDateTime(lessonDay, QTime(9, 6)));
    settle(window);
    QCOMPARE(window.findChild<QTableView*>("resultsTable")->model()->rowCount(), 2);
    QVERIFY(window.findChild<QLabel*>("status")->text().startsWith("Период: с 31.12.2026 09:06"));
}

void TestTeacherFaults::theStatusLineReachesAScreenReader() {
    TeacherWindow window(m_env->store(), m_env->presenter, lessonDay);
    window.show();
    settle(window);
    auto* status = window.findChild<QLabel*>("status");
    // The same interface is read before and after the period changes, so the later checks prove
    // that the description follows the label's text and was not set just once.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(status);
    QVERIFY(face);
    // The name says what the line is; its changing text goes into the description.
    QCOMPARE(face->text(QAccessible::Name), QString("Итоги периода"));
    QCOMPARE(face->text(QAccessible::Description), status->text());
    QVERIFY(face->text(QAccessible::Description).contains("Результатов: 3"));
    chooseSpan(window, TeacherWindow::Span::All);
    QVERIFY(face->text(QAccessible::Description).contains("Результатов: 6"));
    QCOMPARE(face->text(QAccessible::Description), status->text());
}

void TestTeacherFaults::theAttemptsChartHasATimeAxis() {
    AttemptsChart chart;
    chart.resize(600, 260);
    // Recorded out of order, as a PC with a slow clock records them; two on one day.
    chart.setAttempts("Попытки", {{"31.12.2026 09:40", 8, 5}, {"20.12.2026 10:15", 4, 3}, {"31.12.2026 09:05", 7, 4}},
                      "нет");
    // Given as latest, earliest, middle, the points come back in order of time.
    QCOMPARE(chart.points()[0].when, QString("20.12.2026 10:15"));
    QCOMPARE(chart.points()[2].when, QString("31.12.2026 09:40"));
    const QRectF area(0, 0, 600, 260);
    // The layout is computed without painting, so positions can be checked as numbers.
    const AttemptsChart::Layout shape = chart.layout(area, QFontMetricsF(chart.font()));
    QCOMPARE(shape.centres.size(), 3);
    // Spaced by time: the two of 31.12, 35 minutes apart, stand close; the first eleven days before.
    const double days = shape.centres[2].x() - shape.centres[0].x();
    const double minutes = shape.centres[2].x() - shape.centres[1].x();
    QCOMPARE(shape.centres[0].x(), shape.plot.left());
    QCOMPARE(shape.centres[2].x(), shape.plot.right());
    // Eleven days are 15840 minutes, less 35 is 15805, and 35 / 15805 is about 0.0022. Three
    // evenly spaced points would give 0.5, far beyond the tolerance.
    const double expected = 35.0 / (11 * 24 * 60 - 35);  // 20.12 10:15 to 31.12 09:40
    QVERIFY2(std::abs(minutes / days - expected) < 0.01, qPrintable(QString::number(minutes / days)));
    // Heights by value on the scale 1 to 8, every value on the axis.
    QCOMPARE(shape.scoreTicks, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(shape.centres[2].y(), shape.plot.top());
    // The scale starts at 1, so a value of 4 stands (4 - 1) / (8 - 1) = 3/7 of the height above
    // the bottom. Y grows downwards, hence the subtraction.
    QVERIFY(std::abs(shape.centres[0].y() - (shape.plot.bottom() - shape.plot.height() * 3 / 7)) < 0.01);
    // The close pair cannot both be labelled; the first and the latest are.
    QCOMPARE(shape.labelled, (QList<bool>{true, false, true}));

    // Painted whole, at the widget's size.
    QImage drawn(600, 260, QImage::Format_RGB32);
    QPainter painter(&drawn);
    // The same font the layout was measured with, so labels take the same room here.
    painter.setFont(chart.font());
    chart.paintChart(painter, area);
    painter.end();
    QVERIFY(chart.accessibleDescription().startsWith("20.12.2026 10:15: верно 4 из 8"));
}

void TestTeacherFaults::whoARowIsAboutStaysInViewSideways() {
    // Many rows and a narrow window: the table scrolls both ways.
    RecordStore& store = m_env->store();
    // Makes 46 attempts in all. The minute is i itself, so no two of these share a time: i = 13
    // gives 11:13.
    for (int i = 0; i < 40; ++i) finishAs(store, "petrova", 1 + i % 4, i % 5, {2026, 12, 21, 8 + i % 10, i, 0, 180});
    TeacherWindow window(store, m_env->presenter, lessonDay);
    window.resize(1280, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    settle(window);
    chooseSpan(window, TeacherWindow::Span::All);
    auto* table = window.findChild<QTableView*>("resultsTable");
    auto* frozen = window.findChild<FrozenColumns*>("resultsTableFrozen");
    QVERIFY(frozen);
    QTRY_VERIFY(frozen->isVisible());
    const auto columnOf = [table](const QString& name) {
        for (int column = 0; column < table->model()->columnCount(); ++column)
            if (table->model()->headerData(column, Qt::Horizontal).toString() == name) return column;
        return -1;
    };
    const int login = columnOf("Логин");
    const int firstName = columnOf("Имя");
    QVERIFY(login >= 0 && firstName > login);
    // Columns count from 0 at the left, so keeping firstName in view takes at least firstName + 1
    // frozen columns.
    QVERIFY(frozen->frozenCount() >= firstName + 1);
    QCOMPARE(frozen->model(), table->model());
    // With one selection model for both views, a row chosen in either is current in the other.
    QCOMPARE(frozen->selectionModel(), table->selectionModel());

    // Scrolled to the far right and the bottom: the login and the names are still there, beside
    // the table's last columns, on the rows the table shows.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, login));
    // Ctrl+End takes the current cell to the last row and scrolls down to it; the sideways bar is
    // then set to its end explicitly.
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    QVERIFY(table->horizontalScrollBar()->maximum() > 0);
    QVERIFY(table->verticalScrollBar()->value() > 0);
    QCOMPARE(frozen->verticalScrollBar()->value(), table->verticalScrollBar()->value());
    const int last = table->model()->rowCount() - 1;
    QCOMPARE(table->currentIndex().row(), last);
    for (const int column : {login, firstName}) {
        // visualRect() is in viewport coordinates, so a cell scrolled out of view would lie
        // outside the viewport's rectangle.
        const QRect cell = frozen->visualRect(frozen->model()->index(last, column));
        QVERIFY2(frozen->viewport()->rect().contains(cell), qPrintable(QString::number(column)));
        QCOMPARE(frozen->columnWidth(column), table->columnWidth(column));
        // Where the table's own cell of that row stands, level with it.
        QCOMPARE(cell.top(), table->visualRect(table->model()->index(last, column)).top());
    }
    // The index equal to the count is the first column not frozen: with 3 frozen, columns 0 to 2
    // show and 3 is hidden.
    QVERIFY(frozen->isColumnHidden(frozen->frozenCount()));
    QCOMPARE(frozen->geometry().left(), table->frameWidth());
    // Some of the table's width must stay free for the columns that scroll.
    QVERIFY(frozen->width() < table->viewport()->width());

    // The table keeps the keyboard; a click on the frozen part chooses the row in the table.
    QCOMPARE(frozen->focusPolicy(), Qt::NoFocus);
    // The row above the current one, so the click has to make a real change to pass.
    const QModelIndex other = frozen->model()->index(last - 1, login);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(other).center());
    QCOMPARE(table->currentIndex().row(), last - 1);
    QVERIFY(table->hasFocus());
    // A sort from the frozen heading is the table's sort.
    QTest::mouseClick(frozen->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(frozen->columnViewportPosition(login) + 5, frozen->horizontalHeader()->height() / 2));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), login);
}

QTEST_MAIN(TestTeacherFaults)
#include "tst_teacherfaults.moc"
