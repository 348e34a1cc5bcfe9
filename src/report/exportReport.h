#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/resultTables.h"
#include "report/teacherTables.h"
#include "report/saveFile.h"
#include "store/RecordStore.h"
#include "store/storeRecords.h"

namespace trigtest {

enum class Report { Results, Summary, Items };

// Accounts, results and their details as they stood at one moment: read under one shared
// store lock. Reads only; the lock file is the one thing that may appear in the store folder.
using ReportSnapshot = DetailedResults;
ReportSnapshot readReportSnapshot(RecordStore& store);
// The same with the attempts begun and never finished, read under the same lock.
ReportSnapshot readReportSnapshotWithStarts(RecordStore& store);

// Where a report is read from and saved to: a store folder, or a school server.
struct ReportSource {
    // Whether a target would reach the store's own files: refused before anything is read.
    std::function<bool(const std::string& target)> reachesStore;
    // The snapshot; throws an exception whose message is the whole Russian reason.
    std::function<ReportSnapshot()> read;
    std::function<SaveResult(const std::filesystem::path&, std::string_view, const SaveHook&)> saveOutside;
};
// The folder's source for exportReport: its own read failures are told with the folder's name.
ReportSource folderReportSource(RecordStore& store);

// What a report shows: the attempts of a period, and in the results table, when asked, the
// attempts begun and never finished (a state column and their rows, detailedResultRows).
// Made from a period alone, it is the report as it always was.
struct ReportOptions {
    ReportOptions(const Period& shown = {}, bool unfinished = false)
        : period(shown), withUnfinished(unfinished) {}

    Period period;
    bool withUnfinished = false;
};

// The report's rows, header first.
std::vector<CsvRow> reportRows(Report report, const ReportSnapshot& snapshot,
                               const ReportOptions& options = {});

// The report as the bytes of its CSV file; `rows` gets the number of rows below the header.
std::string reportCsv(Report report, const ReportSnapshot& snapshot, const ReportOptions& options,
                      std::size_t& rows);

struct ExportOutcome {
    bool ok = false;
    std::size_t rows = 0;  // rows below the header: results, students, or questions
    GradeCounts grades;    // of every result of the period
    std::size_t detailed = 0;  // of those, the results with details
    std::size_t unfinished = 0;  // attempts of the period begun and never finished
    std::string error;     // Russian, naming the file and the reason, when !ok
};

// Writes the report of the period to the file target, or to standard output when target is
// "-": an Excel workbook when the target's name ends ".xlsx", else CSV. The hook is a test seam
// between the target's judgement and the write.
ExportOutcome exportReport(const ReportSource& source, Report report, const std::string& target,
                           const ReportOptions& options = {}, const SaveHook& hook = {});
ExportOutcome exportReport(RecordStore& store, Report report, const std::string& target,
                           const ReportOptions& options = {}, const SaveHook& hook = {});
inline ExportOutcome exportReport(RecordStore& store, Report report, const std::string& target,
                                  const SaveHook& hook) {
    return exportReport(store, report, target, Period{}, hook);
}

}  // namespace trigtest
