#pragma once

#include <QString>
#include <functional>

#include "lab/ResultsStore.h"
#include "report/exportReport.h"
#include "store/RecordStore.h"
#include "ui/NoticePresenter.h"
#include "ui/teacherPasswords.h"

namespace trigtest {

// Asks where to save; returns the chosen path, empty when the teacher cancels.
using SaveFileChooser = std::function<QString(const QString& title, const QString& suggestedPath)>;

// The system's save dialog for a file of one kind, which asks before replacing a file; empty
// when cancelled.
QString chooseFileToSave(const QString& title, const QString& suggestedPath, const QString& filter,
                         const QString& suffix);
// The program's chooser for tables: an Excel workbook first, CSV second; the file is written
// as its name's ending says.
QString chooseSaveFileWithDialog(const QString& title, const QString& suggestedPath);

// The suggested file: "результаты.xlsx" or "сводка.xlsx" in the user's documents folder.
QString suggestedReportPath(Report report);

// The desktop menu's "save results" actions: asks for the file, writes the report and says
// how many results it holds and how many of each grade. Returns the exit code: 0 when saved
// or cancelled, 1 when the report could not be written.
int runExportDialog(Report report, RecordStore& store, NoticePresenter& presenter,
                    const SaveFileChooser& choose);
// The same for any store; a school server that finds no teacher's password asks it first.
int runExportDialog(Report report, ResultsStore& store, NoticePresenter& presenter, const SaveFileChooser& choose,
                    const TeacherPasswordAsker& askPassword = askTeacherPasswordWithDialog);

}  // namespace trigtest
