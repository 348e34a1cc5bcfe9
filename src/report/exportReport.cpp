#include "report/exportReport.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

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

// A table saved into the store folder could take the place of a store file and its records.
bool insideStoreFolder(const RecordStore& store, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::absolute(pathFromUtf8(target), ec).parent_path(), ec);
    if (ec) return false;
    for (const fs::path& storeFolder : {store.directory(), store.seatDirectory()}) {
        if (fs::equivalent(folder, storeFolder, ec) && !ec) return true;
    }
    return false;
}

}  // namespace

ExportOutcome exportReport(RecordStore& store, Report report, const std::string& target) {
    ExportOutcome outcome;
    if (target != "-" && insideStoreFolder(store, target)) {
        outcome.error = "Не удалось записать файл «" + target +
                        "»: таблицу нельзя сохранить в папку с файлами программы, выберите другую папку.";
        return outcome;
    }
    ReportSnapshot snapshot;
    try {
        snapshot = readReportSnapshot(store);
    } catch (const StoreError& error) {
        outcome.error =
            "Не удалось прочитать результаты из папки «" + utf8Of(store.directory()) + "». " + error.what();
        return outcome;
    }
    const std::vector<CsvRow> rows = reportRows(report, snapshot);
    const std::string bytes = csvTable(rows);
    const auto problem =
        target == "-" ? writeToDescriptor(STDOUT_FILENO, bytes) : saveFile(pathFromUtf8(target), bytes);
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

}  // namespace trigtest
