#include <QDate>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QtTest>
#include <utility>
#include <vector>

#include "ui/TeacherTableModel.h"

using namespace trigtest;

namespace {

using Click = std::pair<int, Qt::SortOrder>;

// Rows as the teacher's tables hold them: a row number, whole numbers with gaps, decimals
// (some whole, some negative, with gaps), dates with their times, names in both cases, and many
// equal keys.
ShownTable classTable(int rows) {
    ShownTable::Builder table({"№", "Верно", "Средняя", "Дата", "Фамилия", "Время"});
    const QStringList surnames{"Иванов", "иванов", "Петров", "Іванов", "Ёлкин", "", "Abc", "abc"};
    for (int r = 0; r < rows; ++r) {
        QString average = QString::number(static_cast<double>(r * 13 % 17) / 4 - 1).replace('.', ',');
        average.replace('-', QChar(0x2212));
        table.addRow(QStringList{QString::number(r + 1), r % 7 == 3 ? QString() : QString::number(r * 37 % 9),
                                 r % 11 == 5 ? QString() : average,
                                 QDate(2026, 12, 1 + r * 7 % 5).toString("dd.MM.yyyy"),
                                 surnames[r * 5 % surnames.size()],
                                 QTime(8 + r * 3 % 7, r * 11 % 60).toString("HH:mm")});
    }
    return table.take();
}

// The order a teacher expects, as a proxy sorting by Qt::UserRole: numbers by value whatever
// their type, before texts; blank cells last whichever way; a day by its time too.
class ExpectedOrder : public QSortFilterProxyModel {
public:
    ExpectedOrder() { setSortRole(Qt::UserRole); }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const bool blankLeft = left.data().toString().isEmpty();
        const bool blankRight = right.data().toString().isEmpty();
        // The proxy asks lessThan(right, left) for a descending sort.
        if (blankLeft || blankRight)
            return sortOrder() == Qt::AscendingOrder ? blankRight && !blankLeft : blankLeft && !blankRight;
        const QVariant a = left.data(Qt::UserRole);
        const QVariant b = right.data(Qt::UserRole);
        const bool numberA = a.userType() != QMetaType::QString;
        const bool numberB = b.userType() != QMetaType::QString;
        if (numberA != numberB) return numberA;
        if (!numberA) return a.toString() < b.toString();
        return value(left) < value(right);
    }

private:
    static double value(const QModelIndex& index) {
        double number = index.data(Qt::UserRole).toDouble();
        if (index.model()->headerData(index.column(), Qt::Horizontal).toString() == "Дата") {
            const QTime time = QTime::fromString(index.siblingAtColumn(5).data().toString(), "HH:mm");
            number += time.hour() * 60 + time.minute();
        }
        return number;
    }
};

// The search's own form of a text: any case, "ё" as "е".
QString searchForm(QString text) { return text.toLower().replace("ё", "е"); }

// The row numbers in the order a model shows them.
std::vector<int> shownOrder(const QAbstractItemModel& model) {
    std::vector<int> order;
    for (int r = 0; r < model.rowCount(); ++r) order.push_back(model.index(r, 0).data().toInt());
    return order;
}

// The row numbers a model shows whose surname holds the text, in any case, in its order: what
// the window's search kept of the sorted rows when it filtered on the window thread.
std::vector<int> matchingOrder(const QAbstractItemModel& model, const QString& search) {
    std::vector<int> order;
    for (int r = 0; r < model.rowCount(); ++r) {
        if (searchForm(model.index(r, 4).data().toString()).contains(searchForm(search.trimmed())))
            order.push_back(model.index(r, 0).data().toInt());
    }
    return order;
}

// A click on a header (none when the column is -2), then what the search box holds after each key.
struct SearchStep {
    int column = -2;
    Qt::SortOrder order = Qt::AscendingOrder;
    QStringList typed;
};

}  // namespace

class TestTeacherTableModel : public QObject {
    Q_OBJECT

private slots:
    void sortsNumbersBlanksAndTimes_data();
    void sortsNumbersBlanksAndTimes();
    void sortsAsExpected_data();
    void sortsAsExpected();
    void aNewTableKeepsItsSortAndShowsOnceSorted();
    void searchesTheSortedRows_data();
    void searchesTheSortedRows();
    void aNewTableIsSearchedToo();
};

void TestTeacherTableModel::sortsNumbersBlanksAndTimes_data() {
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");  // the row's number first
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");
    // Whole and decimal numbers of one column compare by value; blanks stay at the bottom.
    QTest::newRow("discrimination index")
        << QStringList{"№", "Индекс различения"}
        << QList<QStringList>{{"1", "−0,75"}, {"2", ""}, {"3", "−0,66"}, {"4", "0"}, {"5", ""},
                              {"6", "−0,67"}, {"7", "1"}, {"8", "0,5"}}
        << 1 << QList<int>{1, 6, 3, 4, 8, 7, 2, 5} << QList<int>{7, 8, 4, 3, 6, 1, 2, 5};
    QTest::newRow("grade with blanks")
        << QStringList{"№", "Верно"} << QList<QStringList>{{"1", ""}, {"2", "10"}, {"3", "9"}, {"4", "2,5"}}
        << 1 << QList<int>{4, 3, 2, 1} << QList<int>{2, 3, 4, 1};
    // A day sorts with its time, across midnight and New Year.
    QTest::newRow("date with time")
        << QStringList{"№", "Дата", "Время"}
        << QList<QStringList>{{"1", "31.12.2026", "23:50"}, {"2", "01.01.2027", "00:05"},
                              {"3", "31.12.2026", "09:05"}, {"4", "", ""}, {"5", "31.12.2026", "10:40"}}
        << 1 << QList<int>{3, 5, 1, 2, 4} << QList<int>{2, 1, 5, 3, 4};
}

void TestTeacherTableModel::sortsNumbersBlanksAndTimes() {
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, column);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);
    ShownTable::Builder builder(header);
    for (const QStringList& row : rows) builder.addRow(row);
    TeacherTableModel model;
    model.setTable(builder.take());
    model.sort(column, Qt::AscendingOrder);
    QCOMPARE(shownOrder(model), std::vector<int>(ascending.begin(), ascending.end()));
    model.sort(column, Qt::DescendingOrder);
    QCOMPARE(shownOrder(model), std::vector<int>(descending.begin(), descending.end()));
}

void TestTeacherTableModel::sortsAsExpected_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<Click>>("clicks");
    const QList<QList<Click>> sequences{
        {{1, Qt::AscendingOrder}},
        {{1, Qt::DescendingOrder}},
        {{2, Qt::AscendingOrder}, {2, Qt::DescendingOrder}},
        {{3, Qt::DescendingOrder}, {1, Qt::AscendingOrder}},
        {{4, Qt::AscendingOrder}, {3, Qt::AscendingOrder}, {1, Qt::DescendingOrder}},
        {{4, Qt::DescendingOrder}, {-1, Qt::AscendingOrder}},
    };
    // Short tables sort at once, long ones on a worker: both as expected.
    for (const int rows : {60, static_cast<int>(TeacherTableModel::sortOnWorkerFrom) + 500}) {
        for (qsizetype i = 0; i < sequences.size(); ++i)
            QTest::addRow("%d rows, clicks %d", rows, static_cast<int>(i)) << rows << sequences[i];
    }
}

void TestTeacherTableModel::sortsAsExpected() {
    QFETCH(int, rows);
    QFETCH(QList<Click>, clicks);
    TeacherTableModel plain;
    plain.setTable(classTable(rows));
    ExpectedOrder proxy;
    proxy.setSourceModel(&plain);

    TeacherTableModel sorted(nullptr, {4});
    sorted.setTable(classTable(rows));
    // The view's model is the table model itself: it sorts and searches.
    TeacherTableModel& shown = sorted;
    const QPersistentModelIndex chosen = shown.index(rows / 3, 4);
    const QVariant chosenNumber = shown.index(rows / 3, 0).data();

    for (const auto& [column, order] : clicks) {
        proxy.sort(column, order);
        shown.sort(column, order);
        QTRY_VERIFY_WITH_TIMEOUT(!sorted.isSorting(), 20000);
        QCOMPARE(shownOrder(shown), shownOrder(proxy));
        // The chosen row stays chosen, wherever it went.
        QVERIFY(chosen.isValid());
        QCOMPARE(chosen.column(), 4);
        QCOMPARE(shown.index(chosen.row(), 0).data(), chosenNumber);
    }
}

void TestTeacherTableModel::aNewTableKeepsItsSortAndShowsOnceSorted() {
    const int rows = static_cast<int>(TeacherTableModel::sortOnWorkerFrom) + 100;
    TeacherTableModel model;
    model.setTable(classTable(10));
    model.sort(1, Qt::DescendingOrder);
    QVERIFY(!model.isSorting());
    const std::vector<int> before = shownOrder(model);

    model.setTable(classTable(rows));
    // The new rows are the table at once; on screen they wait until sorted.
    QCOMPARE(model.table().rowCount(), static_cast<std::size_t>(rows));
    if (model.isSorting()) QCOMPARE(shownOrder(model), before);
    QTRY_VERIFY_WITH_TIMEOUT(!model.isSorting(), 20000);
    QCOMPARE(model.rowCount(), rows);

    TeacherTableModel plain;
    plain.setTable(classTable(rows));
    ExpectedOrder proxy;
    proxy.setSourceModel(&plain);
    proxy.sort(1, Qt::DescendingOrder);
    QCOMPARE(shownOrder(model), shownOrder(proxy));
}

void TestTeacherTableModel::searchesTheSortedRows_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<SearchStep>>("steps");
    const QList<QList<SearchStep>> sequences{
        // Typed a key at a time: each key replaces the search before it.
        {{-2, Qt::AscendingOrder, {"И", "ИВ", "ИВА"}}, {-2, Qt::AscendingOrder, {""}}},
        // Typed while a sort is still being made, then sorted again while searched.
        {{1, Qt::DescendingOrder, {"a", "ab"}},
         {3, Qt::AscendingOrder, {}},
         {-2, Qt::AscendingOrder, {"  AB "}}},
        // Cyrillic in any case, "ё" and "е" alike, the Ukrainian "і" as a letter of its own, and no match.
        {{4, Qt::AscendingOrder, {"Ё"}},
         {-2, Qt::AscendingOrder, {"ел"}},
         {2, Qt::DescendingOrder, {"І"}},
         {-2, Qt::AscendingOrder, {"я"}}},
        // Cleared while a sort is being made: every row again, in the new order.
        {{-2, Qt::AscendingOrder, {"п", "пе"}},
         {1, Qt::AscendingOrder, {"п", ""}},
         {-1, Qt::AscendingOrder, {"ов"}}},
    };
    // Short tables search at once, long ones on a worker: both keep what the window kept.
    for (const int rows : {60, static_cast<int>(TeacherTableModel::sortOnWorkerFrom) + 500}) {
        for (qsizetype i = 0; i < sequences.size(); ++i)
            QTest::addRow("%d rows, steps %d", rows, static_cast<int>(i)) << rows << sequences[i];
    }
}

void TestTeacherTableModel::searchesTheSortedRows() {
    QFETCH(int, rows);
    QFETCH(QList<SearchStep>, steps);
    TeacherTableModel plain;
    plain.setTable(classTable(rows));
    ExpectedOrder proxy;
    proxy.setSourceModel(&plain);

    TeacherTableModel model(nullptr, {4});
    model.setTable(classTable(rows));
    QString search;
    for (const SearchStep& step : steps) {
        // A row chosen now stays chosen while it is shown, and is let go once it is not.
        const int chosenRow = model.rowCount() / 3;
        const QPersistentModelIndex chosen = model.index(chosenRow, 4);
        const QVariant chosenNumber = model.index(chosenRow, 0).data();
        const QString chosenSurname = chosen.data().toString();

        if (step.column != -2) {
            proxy.sort(step.column, step.order);
            model.sort(step.column, step.order);
        }
        for (const QString& text : step.typed) {
            model.setSearch(text);
            search = text;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!model.isBusy(), 20000);
        QCOMPARE(shownOrder(model), matchingOrder(proxy, search));
        if (chosenNumber.isValid()) {
            if (searchForm(chosenSurname).contains(searchForm(search.trimmed()))) {
                QVERIFY2(chosen.isValid(), qPrintable(chosenSurname + " / " + search));
                QCOMPARE(model.index(chosen.row(), 0).data(), chosenNumber);
            } else {
                QVERIFY(!chosen.isValid());
            }
        }
    }
}

void TestTeacherTableModel::aNewTableIsSearchedToo() {
    const int rows = static_cast<int>(TeacherTableModel::sortOnWorkerFrom) + 300;
    TeacherTableModel model(nullptr, {4});
    model.setTable(classTable(10));
    model.sort(2, Qt::DescendingOrder);
    model.setSearch("ИВ");
    QVERIFY(!model.isBusy());
    QCOMPARE(model.rowCount(), 3);
    const std::vector<int> before = shownOrder(model);

    // The new rows wait for their sort and search; a key typed meanwhile is part of it.
    model.setTable(classTable(rows));
    model.setSearch("ИВАН");
    if (model.isBusy()) QCOMPARE(shownOrder(model), before);
    QTRY_VERIFY_WITH_TIMEOUT(!model.isBusy(), 20000);

    TeacherTableModel plain;
    plain.setTable(classTable(rows));
    ExpectedOrder proxy;
    proxy.setSourceModel(&plain);
    proxy.sort(2, Qt::DescendingOrder);
    const std::vector<int> expected = matchingOrder(proxy, "ИВАН");
    QVERIFY(!expected.empty());
    QCOMPARE(shownOrder(model), expected);
    QCOMPARE(model.table().rowCount(), static_cast<std::size_t>(rows));

    model.setSearch("");
    QTRY_VERIFY_WITH_TIMEOUT(!model.isBusy(), 20000);
    QCOMPARE(shownOrder(model), shownOrder(proxy));
}

QTEST_MAIN(TestTeacherTableModel)
#include "tst_teachertablemodel.moc"
