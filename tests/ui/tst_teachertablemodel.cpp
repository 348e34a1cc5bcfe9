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

// Rows as the teacher's tables hold them: a row number, whole numbers with gaps (an empty cell
// sorts by its text), decimals, dates, names in both cases, and many equal keys.
ShownTable classTable(int rows) {
    ShownTable::Builder table({"№", "Верно", "Средняя", "Дата", "Фамилия"});
    const QStringList surnames{"Иванов", "иванов", "Петров", "Іванов", "Ёлкин", "", "Abc", "abc"};
    for (int r = 0; r < rows; ++r) {
        const QString average = QString::number(static_cast<double>(r * 13 % 17) / 4).replace('.', ',');
        table.addRow(QStringList{QString::number(r + 1), r % 7 == 3 ? QString() : QString::number(r * 37 % 9),
                                 r % 11 == 5 ? QString() : average,
                                 QDate(2026, 12, 1 + r * 7 % 5).toString("dd.MM.yyyy"),
                                 surnames[r * 5 % surnames.size()]});
    }
    return table.take();
}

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
        if (model.index(r, 4).data().toString().contains(search.trimmed(), Qt::CaseInsensitive))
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
    void sortsAsTheProxyDid_data();
    void sortsAsTheProxyDid();
    void aNewTableKeepsItsSortAndShowsOnceSorted();
    void searchesTheSortedRows_data();
    void searchesTheSortedRows();
    void aNewTableIsSearchedToo();
};

void TestTeacherTableModel::sortsAsTheProxyDid_data() {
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
    // Short tables sort at once, long ones on a worker: both as the proxy sorted.
    for (const int rows : {60, static_cast<int>(TeacherTableModel::sortOnWorkerFrom) + 500}) {
        for (qsizetype i = 0; i < sequences.size(); ++i)
            QTest::addRow("%d rows, clicks %d", rows, static_cast<int>(i)) << rows << sequences[i];
    }
}

void TestTeacherTableModel::sortsAsTheProxyDid() {
    QFETCH(int, rows);
    QFETCH(QList<Click>, clicks);
    // What the window did before: a proxy sorting by Qt::UserRole on the window thread.
    TeacherTableModel plain;
    plain.setTable(classTable(rows));
    QSortFilterProxyModel proxy;
    proxy.setSortRole(Qt::UserRole);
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
    QSortFilterProxyModel proxy;
    proxy.setSortRole(Qt::UserRole);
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
        // Cyrillic in any case, "ё" and the Ukrainian "і" as letters of their own, and no match.
        {{4, Qt::AscendingOrder, {"Ё"}}, {2, Qt::DescendingOrder, {"І"}}, {-2, Qt::AscendingOrder, {"я"}}},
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
    QSortFilterProxyModel proxy;
    proxy.setSortRole(Qt::UserRole);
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
            if (chosenSurname.contains(search.trimmed(), Qt::CaseInsensitive)) {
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
    QSortFilterProxyModel proxy;
    proxy.setSortRole(Qt::UserRole);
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
