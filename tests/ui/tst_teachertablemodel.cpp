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
    ShownTable table;
    table.header = {"№", "Верно", "Средняя", "Дата", "Фамилия"};
    const QStringList surnames{"Иванов", "иванов", "Петров", "Іванов", "Ёлкин", "", "Abc", "abc"};
    for (int r = 0; r < rows; ++r) {
        std::vector<QVariant> keys{qlonglong(r + 1)};
        keys.push_back(r % 7 == 3 ? QVariant(QString()) : QVariant(qlonglong(r * 37 % 9)));
        keys.push_back(r % 11 == 5 ? QVariant(QString()) : QVariant(static_cast<double>(r * 13 % 17) / 4));
        keys.push_back(qlonglong(2461000 + r * 7 % 5) * 100000);
        keys.push_back(surnames[r * 5 % surnames.size()].toLower());
        QStringList cells;
        for (const QVariant& key : keys) cells << key.toString();
        table.rows.push_back(cells);
        table.sortKeys.push_back(std::move(keys));
    }
    return table;
}

// The row numbers in the order a model shows them.
std::vector<int> shownOrder(const QAbstractItemModel& model) {
    std::vector<int> order;
    for (int r = 0; r < model.rowCount(); ++r) order.push_back(model.index(r, 0).data().toInt());
    return order;
}

}  // namespace

class TestTeacherTableModel : public QObject {
    Q_OBJECT

private slots:
    void sortsAsTheProxyDid_data();
    void sortsAsTheProxyDid();
    void aNewTableKeepsItsSortAndShowsOnceSorted();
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

    TeacherTableModel sorted;
    sorted.setTable(classTable(rows));
    StudentSearchModel shown({4}, nullptr);
    shown.setSourceModel(&sorted);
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
    QCOMPARE(model.table().rows.size(), static_cast<std::size_t>(rows));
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

QTEST_MAIN(TestTeacherTableModel)
#include "tst_teachertablemodel.moc"
