/*
 * Checks the export from the choice of a file to the closing notice. The first three tests hand
 * runExportDialog a callback in place of the file dialog, then compare the return code, the
 * recorded notices and, after a save, the bytes on disk. The last test opens the real dialog
 * through chooseSaveFileWithDialog and answers it from a timer, because that call blocks until the
 * dialog closes.
 */
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "common/utf8Path.h"
#include "support/smallClass.h"
#include "testSupport.h"
#include "ui/exportDialog.h"

using namespace trigtest;
using namespace trigtest::test;

// Lets Report be a test data column. The macro has to stand outside any namespace, hence the full
// name.
Q_DECLARE_METATYPE(trigtest::Report)

class TestExportDialog : public QObject {
    Q_OBJECT

private slots:
    void savesAndCounts_data();
    void savesAndCounts();
    void cancelSavesNothing();
    void failureIsShownAndEndsWithOne();
    void offersAWorkbookFirstAndNamesByTheChosenKind_data();
    void offersAWorkbookFirstAndNamesByTheChosenKind();
};

void TestExportDialog::savesAndCounts_data() {
    QTest::addColumn<Report>("report");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("suggestedName");
    QTest::addColumn<QString>("saved");  // %1 is the path
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("results") << Report::Results << "Сохранение результатов"
                             << "результаты.xlsx"
                             << "Сохранено результатов: 5 — %1"
                             << QByteArray::fromStdString(smallClassResultsCsv);
    QTest::newRow("summary") << Report::Summary << "Сохранение сводки"
                             << "сводка.xlsx"
                             << "Сохранена сводка по ученикам: 3 (результатов: 5) — %1"
                             << QByteArray::fromStdString(smallClassSummaryCsv);
}

void TestExportDialog::savesAndCounts() {
    QFETCH(Report, report);
    QFETCH(QString, title);
    QFETCH(QString, suggestedName);
    QFETCH(QString, saved);
    QFETCH(QByteArray, bytes);

    TempStore store;
    writeSmallClass(store.store());
    TempDir out;
    // The path ends in .csv although an .xlsx name is offered, and CSV bytes are expected: the
    // file chosen counts, not the one suggested. The Cyrillic name also takes the path through its
    // UTF-8 conversions.
    const QString path = QString::fromStdString(utf8Of(out.path() / pathFromUtf8("таблица.csv")));
    RecordingPresenter presenter;
    QString suggested;

    const int code = runExportDialog(report, store.store(), presenter, [&](const QString&, const QString& s) {
        suggested = s;
        return path;
    });

    QCOMPARE(code, 0);
    QCOMPARE(QFileInfo(suggested).fileName(), suggestedName);
    QCOMPARE(QFileInfo(suggested).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(QByteArray::fromStdString(fileBytes(pathFromUtf8(path.toStdString()))), bytes);
    // The line of marks is the same for both reports and adds up to the results saved: 2 + 1 + 1 +
    // 1 = 5.
    const Notice expected{(saved.arg(path) + "\n«5»: 2, «4»: 1, «3»: 1, «2»: 1").toStdString(),
                          title.toStdString(), Notice::Buttons::Ok, Notice::Icon::Information};
    QCOMPARE(presenter.notices(), std::vector<Notice>{expected});
}

void TestExportDialog::cancelSavesNothing() {
    TempStore store;
    writeSmallClass(store.store());
    RecordingPresenter presenter;
    // A null path stands for a cancelled dialog. It ends with 0, as a save does, but with no
    // notice.
    const int code = runExportDialog(Report::Results, store.store(), presenter,
                                     [](const QString&, const QString&) { return QString(); });
    QCOMPARE(code, 0);
    QVERIFY(presenter.presented().empty());
}

void TestExportDialog::failureIsShownAndEndsWithOne() {
    TempStore store;
    TempDir out;
    // The folder "нет" is not created in the fresh temporary directory, so the file can't be
    // opened. The store stays empty, and the notice must still be about the file.
    const std::string path = utf8Of(out.path() / pathFromUtf8("нет") / "r.csv");
    RecordingPresenter presenter;

    const int code =
        runExportDialog(Report::Summary, store.store(), presenter,
                        [&](const QString&, const QString&) { return QString::fromStdString(path); });

    QCOMPARE(code, 1);
    const Notice expected{"Не удалось записать файл «" + path + "»: нет такого файла или папки.",
                          "Сохранение сводки"};
    QCOMPARE(presenter.notices(), std::vector<Notice>{expected});
}

// A kind is an index into the filters: 0 is the workbook, 1 is CSV. A bare "итоги" takes the
// ending of the kind, while "итоги.csv" keeps its own even with kind 0 and does not become
// "итоги.csv.xlsx".
void TestExportDialog::offersAWorkbookFirstAndNamesByTheChosenKind_data() {
    QTest::addColumn<int>("kind");  // in the dialog's list of kinds
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("workbook") << 0 << "итоги"
                              << "итоги.xlsx";
    QTest::newRow("csv") << 1 << "итоги"
                         << "итоги.csv";
    QTest::newRow("typed ending") << 0 << "итоги.csv"
                                  << "итоги.csv";
}

void TestExportDialog::offersAWorkbookFirstAndNamesByTheChosenKind() {
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    TempDir out;
    const QString folder = QString::fromStdString(utf8Of(out.path()));
    QStringList offered;
    // The dialog is modal: it is answered from the event loop it runs.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A tick may come before the dialog is up; the timer keeps running and tries again 10 ms
        // later.
        if (!dialog) return;
        // Stopped before accept so that a later tick can't answer a second time.
        answer.stop();
        offered = dialog->nameFilters();
        auto* kinds = dialog->findChild<QComboBox*>("fileTypeCombo");
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // These are object names inside Qt's own file dialog. If they aren't found, rejecting ends
        // the modal loop, so the test reaches its checks instead of hanging.
        if (!kinds || !name) {
            dialog->reject();
            return;
        }
        // As a pick in the list does.
        kinds->setCurrentIndex(kind);
        // setCurrentIndex doesn't send these two signals; Qt sends them on a user's pick, so they
        // are emitted by hand.
        emit kinds->activated(kind);
        emit kinds->textActivated(kinds->itemText(kind));
        name->setText(typed);
        // QFileDialog makes accept protected. It is public in QDialog and virtual, so the cast
        // still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    // Must start before the call below, which doesn't return until the handler has closed the
    // dialog.
    answer.start();

    const QString path = chooseSaveFileWithDialog("Сохранить сводку", QDir(folder).filePath("сводка.xlsx"));

    QCOMPARE(offered, (QStringList{"Книга Excel (*.xlsx)", "Таблицы CSV (*.csv)", "Все файлы (*)"}));
    QCOMPARE(QFileInfo(path).fileName(), chosen);
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
