/*
 * An export runs here from opening the store to the closing notice. The RecordStore overload wraps
 * its store and joins the general one, which opens the store, asks for a password as long as one
 * is needed, lets the chooser pick a file, writes the report and presents either the error or the
 * counts. Dismissing the password or the file question ends quietly with 0.
 */
#include "ui/exportDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "common/Notice.h"
#include "lab/FolderResultsStore.h"

#include <algorithm>

namespace trigtest {

namespace {

QString titleOf(Report report) {
    return report == Report::Results ? "Сохранение результатов" : "Сохранение сводки";
}

}  // namespace

QString chooseFileToSave(const QString& title, const QString& suggestedPath, const QString& filter,
                         const QString& suffix) {
    QFileDialog dialog(nullptr, title, suggestedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    // A name typed without an ending gets the one of the kind chosen in the list.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
        // Reads the ending out of a filter with a single pattern: "Таблицы CSV (*.csv)" gives
        // "csv". "Все файлы (*)" has no "(*.", so the ending set before stays in force.
        const qsizetype star = chosen.indexOf("(*.");
        const qsizetype close = chosen.indexOf(')', star);
        if (star >= 0 && close > star + 3) dialog.setDefaultSuffix(chosen.mid(star + 3, close - star - 3));
    });
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString chooseSaveFileWithDialog(const QString& title, const QString& suggestedPath) {
    return chooseFileToSave(title, suggestedPath, "Книга Excel (*.xlsx);;Таблицы CSV (*.csv);;Все файлы (*)",
                            "xlsx");
}

QString suggestedReportPath(Report report) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it cannot determine the documents folder.
    if (folder.isEmpty()) folder = QDir::homePath();
    return QDir(folder).filePath(report == Report::Results   ? "результаты.xlsx"
                                 : report == Report::Summary ? "сводка.xlsx"
                                                             : "анализ заданий.xlsx");
}

int runExportDialog(Report report, RecordStore& store, NoticePresenter& presenter,
                    const SaveFileChooser& choose) {
    FolderResultsStore folder(store);
    // The wrapper is a ResultsStore, so this picks the other overload, with its default password
    // dialog, and does not call itself.
    return runExportDialog(report, folder, presenter, choose);
}

int runExportDialog(Report report, ResultsStore& store, NoticePresenter& presenter, const SaveFileChooser& choose,
                    const TeacherPasswordAsker& askPassword) {
    const QString title = titleOf(report);
    TeacherLogin opened = store.open();
    // Each turn shows the latest error from open() as the prompt, so a refused password is asked
    // for again with the new message. The loop ends on success, on a failure that no password
    // would cure, or when the question is dismissed.
    while (!opened.ok && opened.passwordNeeded) {
        std::optional<QString> typed = askPassword(nullptr, QString::fromStdString(opened.error));
        if (!typed) return 0;
        std::string password = typed->toStdString();
        // Both local copies are let go once they have served: typed after the conversion, password
        // overwritten with zeros after open() returns.
        typed.reset();
        opened = store.open(password);
        std::fill(password.begin(), password.end(), '\0');
    }
    if (!opened.ok) {
        presenter.present({opened.error, title.toStdString()}, nullptr);
        return 1;
    }
    // Asked only once the store is open, so nobody picks a file for results that cannot be read.
    const QString path = choose(report == Report::Results ? "Сохранить результаты" : "Сохранить сводку",
                                suggestedReportPath(report));
    if (path.isEmpty()) return 0;

    const ExportOutcome outcome = exportReport(store, report, path.toStdString());
    if (!outcome.ok) {
        presenter.present({outcome.error, title.toStdString()}, nullptr);
        return 1;
    }
    const std::size_t results = outcome.grades.total();
    // The path must be the last argument: each arg() fills the lowest marker left in the text, so
    // a file name containing "%1" would otherwise be filled in by a later call.
    QString text = report == Report::Results
                       ? QString("Сохранено результатов: %1 — %2").arg(results).arg(path)
                       : QString("Сохранена сводка по ученикам: %1 (результатов: %2) — %3")
                             .arg(outcome.rows)
                             .arg(results)
                             .arg(path);
    text += "\n" + QString::fromStdString(gradeCountsText(outcome.grades));
    presenter.present({text.toStdString(), title.toStdString(), Notice::Buttons::Ok, Notice::Icon::Information}, nullptr);
    return 0;
}

}  // namespace trigtest
