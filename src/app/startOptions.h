#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

#include "quiz/testAttempt.h"
#include "report/teacherTables.h"

namespace trigtest {

enum class StartMode {
    Windows,  // the test itself
    ExportResults,
    ExportSummary,
    ExportItems,
    ExportJournal,   // the class journal: students down, lesson days across
    ExportVariants,  // variants for printing, fixed or generated; needs no store
    Teacher,         // the teacher's window
    ExportResultsDialog,
    ExportSummaryDialog,
    ImportStore,    // a store folder moved onto the school service
    CheckServer,    // whether a school service can be used from here
    ImportClasses,  // a class list (login;class) into the teacher's store
    Help,
    Version,
    Error,
};

struct StartOptions {
    StartMode mode = StartMode::Windows;
    std::optional<QString> store;    // --store
    std::optional<QString> storeCa;  // --store-ca
    QString importFolder;            // --import-store
    QString server;                  // --server with --import-store, or --check-server
    QString target;                  // the file of --export-results and the other exports
    // --variants: what a folder's attempts draw; nullopt leaves it to the environment and the settings.
    std::optional<VariantSource> variants;
    bool unfinished = false;          // --unfinished: the results table shows the attempts never finished too
    std::optional<int> variantCount;  // --count: generated variants for --export-variants
    int firstVariant = 0;             // --first, or the first generated identity, with --count
    Period period;                    // --from, --to
    std::optional<QString> className;  // --class: every export covers only that class's students
    QString classesFile;               // --import-classes
    QString error;                     // Russian, for StartMode::Error
};

// The values of the lab's variants setting (--variants, TRIGTEST_VARIANTS, [test] variants):
// "generated" or "fixed", nullopt for anything else.
std::optional<VariantSource> variantSourceNamed(std::string_view text);
// What those values mean, for a message that refuses another one (Russian, a whole clause).
std::string variantValuesText();

// Whether the mode writes one of the teacher's tables to a file (--export-results and the others
// a store is read for).
bool exportsTable(StartMode mode);
// Whether the mode opens a window, so needs QApplication and a display.
bool needsWindows(StartMode mode);

// The program's command line. Parsing needs no application object, so main can decide which
// one to make; helpText() needs one.
class StartOptionsParser {
public:
    StartOptionsParser();

    StartOptions parse(const QStringList& arguments);
    // The mode before any application object exists. Qt's own options (-platform, -style) are
    // let through, for QApplication removes them before the real parse; any other unknown
    // option gives Error, so the mistake is reported without needing a display.
    StartMode preliminaryMode(const QStringList& arguments);

    QString helpText() const { return m_parser.helpText(); }

private:
    // --count and --first of --export-variants into the options; the Russian error, or empty.
    QString readGeneratedRange(StartOptions& options) const;

    QCommandLineParser m_parser;
};

}  // namespace trigtest
