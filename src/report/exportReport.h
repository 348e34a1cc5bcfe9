#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/resultTables.h"
#include "report/saveFile.h"
#include "store/RecordStore.h"
#include "store/storeRecords.h"

namespace trigtest {

enum class Report { Results, Summary };

// Accounts and results as they stood at one moment: both read under one shared store lock.
// Reads only; the lock file is the one thing that may appear in the store folder.
struct ReportSnapshot {
    std::vector<AccountRecord> accounts;
    std::vector<ResultRecord> results;
};
ReportSnapshot readReportSnapshot(RecordStore& store);

// The report's rows, header first.
std::vector<CsvRow> reportRows(Report report, const ReportSnapshot& snapshot);

struct ExportOutcome {
    bool ok = false;
    std::size_t rows = 0;  // rows below the header: results, or students for the summary
    GradeCounts grades;    // of every result read
    std::string error;     // Russian, naming the file and the reason, when !ok
};

// Writes the report to the file target, or to standard output when target is "-". The hook is
// a test seam between the target's judgement and the write.
ExportOutcome exportReport(RecordStore& store, Report report, const std::string& target,
                           const SaveHook& hook = {});

}  // namespace trigtest
