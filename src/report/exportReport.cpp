#include "report/exportReport.h"

#include "common/utf8Path.h"
#include "report/csv.h"
#include "report/saveFile.h"
#include "store/StoreError.h"

namespace trigtest {

ReportSnapshot readReportSnapshot(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    ReportSnapshot snapshot;
    snapshot.accounts = readAccounts(store);
    snapshot.results = readResults(store);
    return snapshot;
}

std::vector<CsvRow> reportRows(Report report, const ReportSnapshot& snapshot) {
    return report == Report::Results ? resultRows(snapshot.accounts, snapshot.results)
                                     : summaryRows(snapshot.accounts, snapshot.results);
}

namespace {

ExportOutcome writeReport(RecordStore& store, Report report, const std::string& target) {
    ExportOutcome outcome;
    if (target != "-" && store.reachesStore(target)) {
        outcome.error = "Не удалось записать файл «" + target +
                        "»: таблицу нельзя сохранить в папку с файлами программы, выберите другую папку.";
        return outcome;
    }
    ReportSnapshot snapshot;
    try {
        snapshot = readReportSnapshot(store);
    } catch (const std::exception& error) {
        outcome.error = "Не удалось прочитать результаты из папки «" + utf8Of(store.directory()) + "». " +
                        asStoreError(error).what();
        return outcome;
    }
    const std::vector<CsvRow> rows = reportRows(report, snapshot);
    const std::string bytes = csvTable(rows);
    const auto problem = target == "-" ? writeToStandardOutput(bytes) : saveFile(pathFromUtf8(target), bytes);
    if (problem) {
        outcome.error = (target == "-" ? std::string("Не удалось вывести таблицу в стандартный вывод")
                                       : "Не удалось записать файл «" + target + "»") +
                        ": " + *problem + ".";
        return outcome;
    }
    outcome.ok = true;
    outcome.rows = rows.size() - 1;
    outcome.grades = countGrades(snapshot.results);
    return outcome;
}

}  // namespace

ExportOutcome exportReport(RecordStore& store, Report report, const std::string& target) {
    try {
        return writeReport(store, report, target);
    } catch (const std::exception& error) {
        ExportOutcome outcome;
        outcome.error = asStoreError(error).what();
        return outcome;
    }
}

}  // namespace trigtest
