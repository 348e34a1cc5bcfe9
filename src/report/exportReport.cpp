#include "report/exportReport.h"

#include "common/utf8Path.h"
#include "report/csv.h"
#include "report/xlsxTable.h"
#include "store/StoreError.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"

#include <algorithm>
#include <stdexcept>

namespace trigtest {

ReportSnapshot readReportSnapshot(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    ReportSnapshot snapshot;
    snapshot.accounts = readAccounts(store);
    // Room for the results the file's size suggests (a pair of lines is a dozen bytes or so),
    // taken once rather than grown and copied; a damaged giant of a file gets no more than a
    // million at first.
    const std::uint64_t bytes = store.readTail(files::results, 0, 0).fileSize;
    snapshot.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bytes / 12 + 16, 1U << 20)));
    forEachResult(store, [&](std::string_view login, std::string_view grade) { snapshot.add(login, grade); });
    snapshot.detailsLeftOut = matchAttempts(
        store, snapshot.size(), [&](std::size_t i) { return snapshot.login(i); },
        [&](std::size_t i, const AttemptView& view) { snapshot.setDetails(i, ResultDetails::of(view)); },
        [&](std::size_t i) { snapshot.setDetails(i, {}); });
    return snapshot;
}

ReportSnapshot readReportSnapshotWithStarts(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    ReportSnapshot snapshot = readReportSnapshot(store);
    for (const AttemptStart& start : readUnfinishedAttempts(store)) {
        snapshot.addUnfinished(start.login,
                               ResultDetails::started(start.time, static_cast<std::uint32_t>(start.variant)));
    }
    return snapshot;
}

std::vector<CsvRow> reportRows(Report report, const ReportSnapshot& snapshot, const ReportOptions& options) {
    switch (report) {
        case Report::Results:
            return detailedResultRows(snapshot, options.period, options.withUnfinished);
        case Report::Summary:
            return detailedSummaryRows(snapshot, options.period);
        case Report::Items:
            break;
    }
    return itemRows(itemAnalysis(snapshot, options.period));
}

std::string reportCsv(Report report, const ReportSnapshot& snapshot, const ReportOptions& options,
                      std::size_t& rows) {
    // The results table is the long one: written straight from the records.
    if (report == Report::Results)
        return detailedResultsCsv(snapshot, options.period, rows, options.withUnfinished);
    const std::vector<CsvRow> table = reportRows(report, snapshot, options);
    rows = table.size() - 1;
    return csvTable(table);
}

namespace {

std::string reportSheetName(Report report) {
    switch (report) {
        case Report::Results:
            return "Результаты";
        case Report::Summary:
            return "Сводка";
        case Report::Items:
            break;
    }
    return "Анализ заданий";
}

std::string intoStoreError(const std::string& target) {
    return "Не удалось записать файл «" + target +
           "»: таблицу нельзя сохранить в папку с файлами программы, выберите другую папку.";
}

ExportOutcome writeReport(const ReportSource& source, Report report, const std::string& target,
                          const ReportOptions& options, const SaveHook& hook) {
    const Period& period = options.period;
    ExportOutcome outcome;
    // Refused before the store is read; judged again where the table is written.
    if (target != "-" && source.reachesStore(target)) {
        outcome.error = intoStoreError(target);
        return outcome;
    }
    ReportSnapshot snapshot;
    try {
        snapshot = source.read();
    } catch (const std::exception& error) {
        outcome.error = error.what();
        return outcome;
    }
    std::size_t rows = 0;
    std::optional<std::string> problem;
    std::string bytes;
    if (target != "-" && isXlsxName(target)) {
        const std::vector<CsvRow> table = reportRows(report, snapshot, options);
        rows = table.size() - 1;
        XlsxBook book = xlsxTable(table, reportSheetName(report));
        if (!book.ok) {
            outcome.error = "Не удалось записать файл «" + target + "»: " + book.error + ".";
            return outcome;
        }
        bytes = std::move(book.bytes);
    } else {
        bytes = reportCsv(report, snapshot, options, rows);
    }
    if (target == "-") {
        problem = writeToStandardOutput(bytes);
    } else {
        const SaveResult saved = source.saveOutside(pathFromUtf8(target), bytes, hook);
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
    outcome.rows = rows;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (snapshot.details(i) && period.contains(snapshot.details(i))) ++outcome.detailed;
    }
    outcome.grades = countGrades(snapshot, period);
    outcome.unfinished = countUnfinished(snapshot, period);
    return outcome;
}

}  // namespace

ReportSource folderReportSource(RecordStore& store) {
    return {[&store](const std::string& target) { return store.reachesStore(target); },
            [&store] {
                try {
                    return readReportSnapshotWithStarts(store);
                } catch (const std::exception& error) {
                    throw std::runtime_error("Не удалось прочитать результаты из папки «" + utf8Of(store.directory()) +
                                             "». " + asStoreError(error).what());
                }
            },
            [&store](const std::filesystem::path& target, std::string_view bytes, const SaveHook& hook) {
                return saveOutsideStore(store, target, bytes, hook);
            }};
}

ExportOutcome exportReport(RecordStore& store, Report report, const std::string& target,
                           const ReportOptions& options, const SaveHook& hook) {
    return exportReport(folderReportSource(store), report, target, options, hook);
}

ExportOutcome exportReport(const ReportSource& source, Report report, const std::string& target,
                           const ReportOptions& options, const SaveHook& hook) {
    try {
        return writeReport(source, report, target, options, hook);
    } catch (const std::exception& error) {
        ExportOutcome outcome;
        outcome.error = asStoreError(error).what();
        return outcome;
    }
}

}  // namespace trigtest
