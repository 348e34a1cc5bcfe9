#include "app/terminalStart.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cstdio>

#include <fstream>
#include <map>
#include <stdexcept>
#include "app/applicationSetup.h"
#include "app/serverEntry.h"
#include "app/storeChoice.h"
#include "app/storeFactory.h"
#include "common/utf8Path.h"
#include "lab/resultsReportSource.h"
#include "quiz/variantTable.h"
#include "report/csv.h"
#include "report/exportReport.h"
#include "store/classList.h"

namespace trigtest {

namespace {

void printLine(std::FILE* stream, const QString& text) {
    std::fputs(qUtf8Printable(text + "\n"), stream);
    std::fflush(stream);
}

int exportFrom(ResultsStore& store, Report report, const StartOptions& options);

int exportToFile(const StartOptions& options) {
    const Report report = options.mode == StartMode::ExportResults   ? Report::Results
                          : options.mode == StartMode::ExportSummary ? Report::Summary
                          : options.mode == StartMode::ExportJournal ? Report::Journal
                                                                     : Report::Items;
    // The teacher's password comes from TRIGTEST_TEACHER_PASSWORD, or is asked without echo
    // when a person is at the terminal (a folder is open without one).
    const TeacherStoreOpening opening = openTeacherStore(options);
    if (!opening.store) {
        printLine(stderr, QString::fromStdString(opening.refusal.value_or(Notice{}).text));
        return 1;
    }
    if (!openOnTerminal(*opening.store)) return 1;
    return exportFrom(*opening.store, report, options);
}

// What the window's status line tells of the same data: lines left out and grades that contradict
// their scores, as warnings beside the count, so a script's log shows them too.
void warnAbout(const ExportOutcome& outcome) {
    if (outcome.detailsLeftOut > 0)
        printLine(stderr,
                  QString("Внимание: в журнале попыток пропущено строк: %1 (повреждены или не подходят ни к "
                          "одному результату); у этих попыток в таблице нет подробностей.")
                      .arg(outcome.detailsLeftOut));
    if (outcome.classesLeftOut > 0)
        printLine(stderr,
                  QString("Внимание: в файле классов пропущено строк: %1 (повреждены); эти ученики — без "
                          "класса.")
                      .arg(outcome.classesLeftOut));
    if (outcome.contradictions > 0)
        printLine(stderr,
                  QString("Внимание: оценок, не совпадающих с числом верных ответов: %1 (файл результатов "
                          "изменён вручную?); они отмечены в столбце «Замечание».")
                      .arg(outcome.contradictions));
}

int exportFrom(ResultsStore& store, Report report, const StartOptions& options) {
    const std::string target = options.target.toStdString();
    ClassFilter className;
    if (options.className) className = options.className->toStdString();
    // Both stores' readings carry the classes with the results.
    const ExportOutcome outcome = exportReport(resultsReportSource(store), report, target,
                                               ReportOptions(options.period, options.unfinished, className));
    if (!outcome.ok) {
        printLine(stderr, QString::fromStdString(outcome.error));
        return 1;
    }
    warnAbout(outcome);
    const QString where = options.target == "-" ? QString("стандартный вывод") : options.target;
    const QString line =
        report == Report::Results && options.unfinished
            ? QString("Записано результатов: %1, незавершённых попыток: %2 — %3")
                  .arg(outcome.grades.total())
                  .arg(outcome.unfinished)
                  .arg(where)
        : report == Report::Results ? QString("Записано результатов: %1 — %2").arg(outcome.rows).arg(where)
        : report == Report::Summary ? QString("Записано учеников: %1 (результатов: %2) — %3")
                                          .arg(outcome.rows)
                                          .arg(outcome.grades.total())
                                          .arg(where)
        : report == Report::Journal ? QString("Записан журнал: учеников %1 (результатов: %2) — %3")
                                          .arg(outcome.rows)
                                          .arg(outcome.grades.total())
                                          .arg(where)
                                    : QString("Записан анализ заданий по %1 попыткам с подробностями — %2")
                                          .arg(outcome.detailed)
                                          .arg(where);
    // The table itself may be on standard output; the count must not end up inside it.
    printLine(options.target == "-" ? stderr : stdout, line);
    return 0;
}

// A class list read whole, before any store is opened or a password asked: a file that cannot be
// used is told first.
std::optional<std::string> readClassListFile(const QString& name, std::string& bytes) {
    const std::string utf8 = name.toStdString();
    // Through Qt: a standard stream opens a file by its ANSI name on Windows, which a Cyrillic
    // name has none of.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return "Не удалось открыть файл «" + utf8 + "» со списком классов.";
    // One byte past the parser's limit is enough for it to refuse the file.
    constexpr qint64 enough = 4 * 1024 * 1024 + 1;
    const QByteArray read = file.read(enough);
    if (file.error() != QFileDevice::NoError) return "Не удалось прочитать файл «" + utf8 + "» со списком классов.";
    bytes.assign(read.constData(), static_cast<std::size_t>(read.size()));
    return std::nullopt;
}

int importClassList(const StartOptions& options) {
    std::string bytes;
    if (const std::optional<std::string> problem = readClassListFile(options.classesFile, bytes)) {
        printLine(stderr, QString::fromStdString(*problem + " Классы не изменены."));
        return 1;
    }
    const ClassListFile list = parseClassListFile(bytes);
    if (!list.error.empty()) {
        printLine(stderr, QString("Файл «%1»: %2 Классы не изменены.")
                              .arg(options.classesFile, QString::fromStdString(list.error)));
        return 1;
    }
    if (list.rows.empty()) {
        printLine(
            stderr,
            QString("В файле «%1» нет ни одного ученика. Классы не изменены.").arg(options.classesFile));
        return 1;
    }
    const TeacherStoreOpening opening = openTeacherStore(options);
    if (!opening.store) {
        printLine(stderr, QString::fromStdString(opening.refusal.value_or(Notice{}).text));
        return 1;
    }
    if (!openOnTerminal(*opening.store)) return 1;
    const ClassChange change = opening.store->importClasses(list.rows);
    if (!change.error.empty()) {
        printLine(stderr, QString::fromStdString(change.error));
        return 1;
    }
    std::map<std::string, std::size_t> sizes;
    std::map<std::string, std::string> classOf;
    for (const auto& [login, name] : list.rows) classOf[login] = trimmedClassName(name);
    for (const auto& entry : classOf) ++sizes[entry.second];
    QString classes;
    for (const auto& [name, count] : sizes)
        classes +=
            QString("%1%2 — %3").arg(classes.isEmpty() ? "" : ", ", QString::fromStdString(name)).arg(count);
    printLine(stdout, QString("Распределено по классам учеников: %1 (%2) — из файла «%3».")
                          .arg(classOf.size())
                          .arg(classes, options.classesFile));
    return 0;
}

// The variants are the program's own: no store is read and no password asked. A store folder the
// options name is still kept clear of the table, looked at as the other exports do, never opened
// or made; with a server, or no folder to be found, only the target's own rules hold.
SaveResult saveVariantTable(const StartOptions& options, const std::filesystem::path& target,
                            std::string_view bytes) {
    std::optional<StoreChoice> choice;
    try {
        if (!chosenServer(options)) choice = chosenStore(options);
    } catch (const std::exception&) {
        // The choice cannot be made, so there is no folder to keep clear of.
    }
    if (!choice) return saveRegularFile(target, bytes);
    const RecordStore store(choice->directory);
    return saveOutsideStore(store, target, bytes);
}

int exportVariants(const StartOptions& options) {
    // The parser has kept --first and --count inside the generated identities.
    std::vector<CsvRow> rows;
    try {
        rows = options.variantCount ? generatedVariantTableRows(options.firstVariant, *options.variantCount)
                                    : variantTableRows();
    } catch (const std::exception& error) {
        printLine(stderr, QString("Не удалось составить варианты: %1.").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    const std::string bytes = csvTable(rows);
    const std::string target = options.target.toStdString();
    std::optional<std::string> problem;
    if (options.target == "-") {
        problem = writeToStandardOutput(bytes);
    } else {
        const SaveResult saved = saveVariantTable(options, pathFromUtf8(target), bytes);
        if (saved.status == SaveResult::Status::IntoStore)
            problem = "таблицу нельзя сохранить в папку с файлами программы, выберите другую папку";
        else if (!saved.saved())
            problem = saved.reason;
    }
    if (problem) {
        const std::string what = options.target == "-"
                                     ? std::string("Не удалось вывести таблицу в стандартный вывод")
                                     : "Не удалось записать файл «" + target + "»";
        printLine(stderr, QString::fromStdString(what + ": " + *problem + "."));
        return 1;
    }
    const QString where = options.target == "-" ? QString("стандартный вывод") : options.target;
    printLine(options.target == "-" ? stderr : stdout,
              QString("Записано вариантов: %1 — %2").arg(rows.size() - 1).arg(where));
    return 0;
}

}  // namespace

int answerOnTerminal(const StartOptionsParser& parser, const StartOptions& options) {
    switch (options.mode) {
        case StartMode::Help:
            std::fputs(qUtf8Printable(parser.helpText()), stdout);
            return 0;
        case StartMode::Version:
            printLine(stdout, QString("%1 %2").arg(QCoreApplication::applicationName(),
                                                   QCoreApplication::applicationVersion()));
            return 0;
        case StartMode::ExportResults:
        case StartMode::ExportSummary:
        case StartMode::ExportItems:
        case StartMode::ExportJournal:
            return exportToFile(options);
        case StartMode::ImportClasses:
            return importClassList(options);
        case StartMode::ExportVariants:
            return exportVariants(options);
        case StartMode::ImportStore:
            return runImportStore(options);
        case StartMode::CheckServer:
            return runCheckServer(options);
        case StartMode::Error:
            printLine(stderr, QString("trigtest: %1\nСправка: trigtest --help").arg(options.error));
            return 1;
        case StartMode::Windows:
        case StartMode::ExportResultsDialog:
        case StartMode::ExportSummaryDialog:
        case StartMode::Teacher:
            break;
    }
    printLine(stderr, "trigtest: для этого режима нужен экран.");
    return 1;
}

int runWithoutWindows(QCoreApplication& app) {
    nameApplication();
    loadQtTranslation(app);
    StartOptionsParser parser;
    return answerOnTerminal(parser, parser.parse(QCoreApplication::arguments()));
}

}  // namespace trigtest
