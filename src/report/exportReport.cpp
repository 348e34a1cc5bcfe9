#include "report/exportReport.h"

#include "common/utf8Path.h"
#include "report/csv.h"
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

std::string intoStoreError(const std::string& target) {
    return "Не удалось записать файл «" + target +
           "»: таблицу нельзя сохранить в папку с файлами программы, выберите другую папку.";
}

ExportOutcome writeReport(RecordStore& store, Report report, const std::string& target,
                          const SaveHook& hook) {
    ExportOutcome outcome;
    // Refused before the store is read; judged again where the table is written.
    if (target != "-" && store.reachesStore(target)) {
        outcome.error = intoStoreError(target);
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
    std::optional<std::string> problem;
    if (target == "-") {
        problem = writeToStandardOutput(bytes);
    } else {
        const SaveResult saved = saveOutsideStore(store, pathFromUtf8(target), bytes, hook);
        if (saved.status == SaveResult::Status::IntoStore) {
            outcome.error = intoStoreError(target);
            return outcome;
        }
        if (!saved.saved()) problem = saved.reason;
    }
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

ExportOutcome exportReport(RecordStore& store, Report report, const std::string& target,
                           const SaveHook& hook) {
    try {
        return writeReport(store, report, target, hook);
    } catch (const std::exception& error) {
        ExportOutcome outcome;
        outcome.error = asStoreError(error).what();
        return outcome;
    }
}

}  // namespace trigtest
