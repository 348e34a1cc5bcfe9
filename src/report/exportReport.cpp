/*
 * Builds a report from the store's records and writes it as CSV or XLSX to a file or to standard
 * output. A source supplies three operations: whether a target lies in the store, reading a
 * snapshot, and saving outside the store. The writer takes one snapshot through it, and both the
 * table and the closing counts come from that snapshot, so they agree with each other even if the
 * store changes meanwhile. Failures come back as text in the outcome, not as exceptions.
 */
#include "report/exportReport.h"

#include "common/utf8Path.h"
#include "report/csv.h"
#include "report/journal.h"
#include "report/testStatistics.h"
#include "report/xlsxTable.h"
#include "store/StoreError.h"
#include "store/attemptLog.h"
#include "store/classList.h"
#include "store/storeFiles.h"

#include <algorithm>
#include <stdexcept>

namespace trigtest {

// The shared lock is held until the return, so that accounts, results, attempt details and classes
// belong to one moment.
ReportSnapshot readReportSnapshot(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    ReportSnapshot snapshot;
    snapshot.accounts = readAccounts(store);
    // Room for the results the file's size suggests (a pair of lines is a dozen bytes or so),
    // taken once rather than grown and copied; a damaged giant of a file gets no more than a
    // million at first.
    const std::uint64_t bytes = store.readTail(files::results, 0, 0).fileSize;
    // A file of 1,200,000 bytes gives room for 100,016 results. This is only a first guess: the
    // number of results added does not depend on it.
    snapshot.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bytes / 12 + 16, 1U << 20)));
    forEachResult(store, [&](std::string_view login, std::string_view grade) { snapshot.add(login, grade); });
    // Runs after all results are in, because the attempts are matched to them by index. The
    // callbacks read a result's login, give it details, or set its details back to empty; the
    // returned count is kept for the outcome.
    snapshot.detailsLeftOut = matchAttempts(
        store, snapshot.size(), [&](std::size_t i) { return snapshot.login(i); },
        [&](std::size_t i, const AttemptView& view) { snapshot.setDetails(i, ResultDetails::of(view)); },
        [&](std::size_t i) { snapshot.setDetails(i, {}); });
    snapshot.classes = readClasses(store);
    return snapshot;
}

ReportSnapshot readReportSnapshotWithStarts(RecordStore& store) {
    // Spans both reads, so that no attempt can finish between them and be missing from the results
    // yet no longer be unfinished. readReportSnapshot takes its own shared lock inside this one.
    const StoreLock lock = store.lockShared();
    ReportSnapshot snapshot = readReportSnapshot(store);
    for (const AttemptStart& start : readUnfinishedAttempts(store)) {
        snapshot.addUnfinished(start.login,
                               ResultDetails::started(start.time, static_cast<std::uint32_t>(start.variant)));
    }
    return snapshot;
}

std::optional<std::string> unknownClassProblem(const ReportSnapshot& snapshot, const ClassFilter& className) {
    // No class chosen means the whole school, which is always acceptable.
    if (!className) return std::nullopt;
    const std::vector<std::string> names = snapshot.classes.names();
    if (std::find(names.begin(), names.end(), *className) != names.end()) return std::nullopt;
    if (names.empty()) return "Класса «" + *className + "» нет: ученики ещё не распределены по классам.";
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return "Класса «" + *className + "» нет. Есть классы: " + list + ".";
}

namespace {

// The report's rows, header first; `rows` gets those of the table proper (the item analysis
// without the statistics below it).
std::vector<CsvRow> reportTable(Report report, const ReportSnapshot& snapshot, const ReportOptions& options,
                                std::size_t& rows) {
    std::vector<CsvRow> table;
    switch (report) {
        case Report::Results:
            table = detailedResultRows(snapshot, options.period, options.withUnfinished, options.className);
            break;
        case Report::Summary:
            table = detailedSummaryRows(snapshot, options.period, options.className);
            break;
        case Report::Journal:
            table = journalRows(journalOf(snapshot, options.period, snapshot.classes, options.className));
            break;
        case Report::Items: {
            table = itemRows(itemAnalysis(snapshot, options.period, options.className));
            // Taken before the empty row and the statistics are added: a header and 10 questions
            // give 11 rows, so 10 are reported. The other reports subtract their header in the
            // same way at the end, which requires every table to start with one.
            rows = table.size() - 1;
            // The test as a whole below its questions, after an empty row.
            table.emplace_back();
            for (CsvRow& row : statisticsRows(testStatistics(snapshot, options.period, options.className)))
                table.push_back(std::move(row));
            return table;
        }
    }
    rows = table.size() - 1;
    return table;
}

}  // namespace

std::vector<CsvRow> reportRows(Report report, const ReportSnapshot& snapshot, const ReportOptions& options) {
    std::size_t rows = 0;
    return reportTable(report, snapshot, options, rows);
}

std::string reportCsv(Report report, const ReportSnapshot& snapshot, const ReportOptions& options,
                      std::size_t& rows) {
    // The results table is the long one: written straight from the records.
    if (report == Report::Results)
        return detailedResultsCsv(snapshot, options.period, rows, options.withUnfinished, options.className);
    return csvTable(reportTable(report, snapshot, options, rows));
}

namespace {

std::string reportSheetName(Report report) {
    switch (report) {
        case Report::Results:
            return "Результаты";
        case Report::Summary:
            return "Сводка";
        case Report::Journal:
            return "Журнал";
        case Report::Items:
            break;
    }
    return "Анализ заданий";
}

std::string intoStoreError(const std::string& target) {
    return "Не удалось записать файл «" + target +
           "»: таблицу нельзя сохранить в папку с файлами программы, выберите другую папку.";
}

// A target of "-" means standard output, which skips both the store check and the XLSX format. The
// outcome is marked ok only after the bytes are written, and the counts are filled in only then.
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
        // The message is passed on as it stands, since the source has already worded it;
        // folderReportSource names the folder in it.
        outcome.error = error.what();
        return outcome;
    }
    // A class that does not exist is answered with the names that do, before any table is built.
    if (const std::optional<std::string> unknown = unknownClassProblem(snapshot, options.className)) {
        outcome.error = *unknown;
        return outcome;
    }
    std::size_t rows = 0;
    std::optional<std::string> problem;
    std::string bytes;
    if (target != "-" && isXlsxName(target)) {
        const std::vector<CsvRow> table = reportTable(report, snapshot, options, rows);
        XlsxBook book = xlsxTable(table, reportSheetName(report));
        // The workbook is built whole in memory first, so a table that does not fit the format
        // fails before the target file is touched.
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
        // The store's refusal has its own message, which asks for another folder; other failures
        // carry the reason given by the save.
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
    // The same period and class as in the table. Results without details are passed over, so the
    // contradictions are a part of the detailed results: with 30 results, 25 of them detailed, at
    // most 25 can contradict their score.
    const StudentScope scope(snapshot, options.className);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (!snapshot.details(i) || !period.contains(snapshot.details(i)) ||
            !scope.contains(snapshot.student(i)))
            continue;
        ++outcome.detailed;
        if (gradeContradictsScore(snapshot, i)) ++outcome.contradictions;
    }
    outcome.grades = countGrades(snapshot, period, options.className);
    outcome.unfinished = countUnfinished(snapshot, period, options.className);
    outcome.detailsLeftOut = snapshot.detailsLeftOut;
    outcome.classesLeftOut = snapshot.classes.leftOut;
    return outcome;
}

}  // namespace

// The three functions keep a reference to the store, so it must outlive the source returned here.
ReportSource folderReportSource(RecordStore& store) {
    return {[&store](const std::string& target) { return store.reachesStore(target); },
            [&store] {
                try {
                    return readReportSnapshotWithStarts(store);
                } catch (const std::exception& error) {
                    // Names the folder in front of the cause, because writeReport shows this text
                    // to the user unchanged.
                    throw std::runtime_error("Не удалось прочитать результаты из папки «" +
                                             utf8Of(store.directory()) + "». " + asStoreError(error).what());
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

// Catches what writeReport does not handle itself, such as a failure while the table is built or
// saved. A fresh outcome is returned then, so no half-filled counts reach the caller.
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
