// The teacher's tables as Excel workbooks, beside BM_OneTable's CSV of the same rows.
#include <benchmark/benchmark.h>

#include "report/exportReport.h"
#include "report/xlsxTable.h"
#include "store/RecordStore.h"
#include "support/teacherStore.h"

namespace trigtest {
namespace {

// The rows made once; the workbook made, zipped and read back into memory each time, as an
// export to an .xlsx name does before it saves.
void BM_Workbook(benchmark::State& state) {
    bench::TeacherStore recorded(state.range(0));
    RecordStore store(recorded.directory());
    const std::vector<CsvRow> rows =
        reportRows(static_cast<Report>(state.range(1)), readReportSnapshot(store), ReportOptions{});
    std::size_t bytes = 0;
    for (auto _ : state) {
        const XlsxBook book = xlsxTable(rows);
        if (!book.ok) state.SkipWithError(book.error.c_str());
        bytes = book.bytes.size();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// 0 the results, 1 the summary.
BENCHMARK(BM_Workbook)->ArgsProduct({{1000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trigtest
