#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/resultTables.h"
#include "report/saveFile.h"
#include "report/teacherTables.h"
#include "store/RecordStore.h"
#include "store/storeRecords.h"

namespace trigtest {

// The results, the summary by student, the item analysis (with the test's statistics below it)
// and the class journal.
enum class Report { Results, Summary, Items, Journal };

// Accounts, results, their details and the students' classes as they stood at one moment: read
// under one shared store lock. Reads only; the lock file is the one thing that may appear in the store
// folder.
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
// attempts begun and never finished (a state column and their rows, detailedResultRows); with a
// class named, only that class's students, in every report. Made from a period alone, it is the
// report as it always was.
struct ReportOptions {
    ReportOptions(const Period& shown = {}, bool unfinished = false, ClassFilter inClass = {})
        : period(shown), withUnfinished(unfinished), className(std::move(inClass)) {}

    Period period;
    bool withUnfinished = false;
    ClassFilter className;
};

// Why a class filter cannot be used with this snapshot (Russian, naming the classes there are),
// or nullopt when there is no filter or the class is there.
std::optional<std::string> unknownClassProblem(const ReportSnapshot& snapshot, const ClassFilter& className);

// The report's rows, header first.
std::vector<CsvRow> reportRows(Report report, const ReportSnapshot& snapshot,
                               const ReportOptions& options = {});

// The report as the bytes of its CSV file; `rows` gets the number of rows below the header.
std::string reportCsv(Report report, const ReportSnapshot& snapshot, const ReportOptions& options,
                      std::size_t& rows);

struct ExportOutcome {
    bool ok = false;
    std::size_t rows = 0;      // rows below the header: results, students, or questions (not the statistics)
    GradeCounts grades;        // of every result of the period
    std::size_t detailed = 0;  // of those, the results with details
    std::size_t unfinished = 0;      // attempts of the period begun and never finished
    std::size_t detailsLeftOut = 0;  // attempt-log lines skipped: damaged or fitting no result
    std::size_t classesLeftOut = 0;  // class-file lines skipped
    std::size_t contradictions = 0;  // results shown whose grade contradicts their score
    std::string error;               // Russian, naming the file and the reason, when !ok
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
