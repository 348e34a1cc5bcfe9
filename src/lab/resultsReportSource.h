#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "lab/ResultsStore.h"

namespace trigtest {

// Either store as the source of exportReport, for a report with more than a period:
// exportReport(resultsReportSource(store), report, target, ReportOptions(period, true)).
inline ReportSource resultsReportSource(ResultsStore& store) {
    return {[&store](const std::string& target) { return store.reachesStore(target); },
            [&store] {
                ResultsRead read = store.readResults();
                if (!read.snapshot) throw std::runtime_error(read.error);
                return std::move(*read.snapshot);
            },
            [&store](const std::filesystem::path& target, std::string_view bytes, const SaveHook& hook) {
                return store.saveOutside(target, bytes, hook);
            }};
}

}  // namespace trigtest
