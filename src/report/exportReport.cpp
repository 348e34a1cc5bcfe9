#include "report/exportReport.h"

#include <filesystem>
#include <system_error>

#include "common/utf8Path.h"
#include "report/csv.h"
#include "report/saveFile.h"
#include "store/StoreError.h"
#include "store/platform/fileSystem.h"
#include "store/storeFiles.h"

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

// Judged on the file the write will replace, not on the name it is given.
bool replacesStoreFile(const RecordStore& store, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(pathFromUtf8(target), ec);
    if (ec) return false;
    const fs::path real = fs::weakly_canonical(absolute, ec);
    if (ec) return false;
    for (const fs::path& storeFolder : {store.directory(), store.seatDirectory()}) {
        if (fs::equivalent(real.parent_path(), storeFolder, ec) && !ec) return true;
    }
    detail::FileIdentity written;
    if (detail::identify(real, written)) return false;
    std::vector<fs::path> storeFiles{store.directory() / RecordStore::lockFileName};
    for (const char* file : files::all) storeFiles.push_back(store.pathOf(file));
    for (const fs::path& file : storeFiles) {
        detail::FileIdentity identity;
        if (!detail::identify(file, identity) && identity == written) return true;
    }
    return false;
}

namespace {

ExportOutcome writeReport(RecordStore& store, Report report, const std::string& target) {
    ExportOutcome outcome;
    if (target != "-" && replacesStoreFile(store, target)) {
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
