/*
 * Checks how the program's start is decided: which mode a command line selects, and where the
 * store, its CA certificate and the source of variants come from. The command-line tests feed
 * argument lists to StartOptionsParser and compare the StartOptions it returns. The choice tests
 * prepare settings files, environment variables and options, then ask settingsStoreFolder(),
 * chosenStore(), chosenServer() or chosenVariants() what was picked and from which place.
 * Environment variables are state shared by the whole process, so the tests that set one unset it
 * again before the next test reads it. Refusals are compared by their Russian text, in full or by
 * a telling part.
 */
#include <QSettings>
#include <QtTest>
#include <filesystem>
#include <optional>
#include <string>

#include "app/startOptions.h"
#include "app/storeChoice.h"
#include "app/variantChoice.h"
#include "common/utf8Path.h"
#include "store/storeLocation.h"
#include "support/TempDir.h"
#include "support/appSettings.h"
#include "support/testSystem.h"

using namespace trigtest;

// QTest::addColumn and QFETCH carry cell values through QVariant, which needs a metatype for each
// enum used as a column type. The macro specializes a Qt template, so it has to stay at global
// scope with the qualified name, outside any namespace.
Q_DECLARE_METATYPE(trigtest::StartMode)
Q_DECLARE_METATYPE(trigtest::VariantSource)
Q_DECLARE_METATYPE(trigtest::StoreSource)

namespace {

// Lets the tables use POSIX paths on every platform: expected values and values written to
// settings go through the same conversion, so the two sides stay comparable. Values that are not
// paths, such as server addresses, must be kept out of it.
QString absolute(const QString& posix) {
    return QString::fromStdString(test::absolutePath(posix.toStdString()));
}

}  // namespace

// Qt Test finds the tests through the meta-object: each private slot is a test, and a slot named
// like another plus _data fills the table that the other is run on, once per row. Renaming one of
// such a pair without the other cuts the test off from its rows.
class TestStartOptions : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void qtOptionsDoNotHideTheMode_data();
    void qtOptionsDoNotHideTheMode();
    void helpListsEveryOptionInRussian();
    void periodBounds();
    void settingsFolder_data();
    void settingsFolder();
    void chosenStoreFollowsPrecedence();
    void relativeFolders_data();
    void relativeFolders();
    void aServerIsNamedInTheSamePlaces_data();
    void aServerIsNamedInTheSamePlaces();
    void theCaIsNamedInTheSameOrder_data();
    void theCaIsNamedInTheSameOrder();
    void theTeacherNeverTakesAServiceFromTheUsersSettings_data();
    void theTeacherNeverTakesAServiceFromTheUsersSettings();
    void commandsKeepTheirValues();
    void generatedVariantsToExport_data();
    void generatedVariantsToExport();
    void variantsAreChosenInTheStoresOrder_data();
    void variantsAreChosenInTheStoresOrder();
};

// Rows for parse(). In rows that expect StartMode::Error the store and target cells are only
// fillers, because parse() returns before it compares them.
void TestStartOptions::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartMode>("mode");
    QTest::addColumn<QString>("store");  // "<none>" when not given
    QTest::addColumn<QString>("target");

    // Stands for a --store that was not given, which keeps that case apart from a store given as
    // an empty string.
    const QString none = "<none>";
    QTest::newRow("nothing") << QStringList{} << StartMode::Windows << none << "";
    QTest::newRow("store") << QStringList{"--store", "/mnt/lab"} << StartMode::Windows << "/mnt/lab"
                           << "";
    QTest::newRow("store with =") << QStringList{"--store=/mnt/lab"} << StartMode::Windows << "/mnt/lab"
                                  << "";
    QTest::newRow("results") << QStringList{"--export-results", "r.csv"} << StartMode::ExportResults << none
                             << "r.csv";
    // The dash reaches the target unchanged; turning it into standard output is not the parser's
    // work.
    QTest::newRow("results to stdout")
        << QStringList{"--export-results", "-"} << StartMode::ExportResults << none << "-";
    QTest::newRow("summary with store") << QStringList{"--export-summary", "s.csv", "--store", "/mnt/lab"}
                                        << StartMode::ExportSummary << "/mnt/lab"
                                        << "s.csv";
    QTest::newRow("results dialog") << QStringList{"--export-results-dialog"}
                                    << StartMode::ExportResultsDialog << none << "";
    QTest::newRow("summary dialog") << QStringList{"--export-summary-dialog"}
                                    << StartMode::ExportSummaryDialog << none << "";
    QTest::newRow("help") << QStringList{"--help"} << StartMode::Help << none << "";
    // Help overrides a valid export even when it comes later on the line, and the export's file
    // must not stay behind in target: the row expects an empty one.
    QTest::newRow("short help wins") << QStringList{"--export-results", "r.csv", "-h"} << StartMode::Help
                                     << none << "";
    QTest::newRow("version") << QStringList{"-v"} << StartMode::Version << none << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << StartMode::Error << none << "";
    QTest::newRow("stray argument") << QStringList{"r.csv"} << StartMode::Error << none << "";
    QTest::newRow("no file") << QStringList{"--export-results"} << StartMode::Error << none << "";
    // A value that is present but empty is refused just like a missing one in the row above.
    QTest::newRow("empty file") << QStringList{"--export-results", ""} << StartMode::Error << none << "";
    QTest::newRow("two modes") << QStringList{"--export-results", "r.csv", "--export-summary-dialog"}
                               << StartMode::Error << none << "";
    QTest::newRow("store twice") << QStringList{"--store", "/a", "--store", "/b"} << StartMode::Error << none
                                 << "";
    QTest::newRow("items") << QStringList{"--export-items", "i.csv"} << StartMode::ExportItems << none << "i.csv";
    QTest::newRow("items and results") << QStringList{"--export-items", "i.csv", "--export-results", "r.csv"}
                                       << StartMode::Error << none << "";
    QTest::newRow("variants") << QStringList{"--export-variants", "v.csv"} << StartMode::ExportVariants
                              << none << "v.csv";
    QTest::newRow("variants to stdout with a store")
        << QStringList{"--export-variants", "-", "--store", "/mnt/lab"} << StartMode::ExportVariants << "/mnt/lab"
        << "-";
    QTest::newRow("variants without a file")
        << QStringList{"--export-variants"} << StartMode::Error << none << "";
    QTest::newRow("variants and items")
        << QStringList{"--export-variants", "v.csv", "--export-items", "i.csv"} << StartMode::Error << none
        << "";
    // Exporting variants takes no period, unlike the exports of results, items and the journal.
    QTest::newRow("variants of a period") << QStringList{"--export-variants", "v.csv", "--from", "2026-09-01"}
                                          << StartMode::Error << none << "";
    QTest::newRow("variants twice") << QStringList{"--export-variants", "a.csv", "--export-variants", "b.csv"}
                                    << StartMode::Error << none << "";
    QTest::newRow("teacher") << QStringList{"--teacher"} << StartMode::Teacher << none << "";
    QTest::newRow("period of a table") << QStringList{"--export-results", "r.csv", "--from", "2026-09-01",
                                                      "--to", "2026-09-30T15:00"}
                                       << StartMode::ExportResults << none << "r.csv";
    QTest::newRow("period of the window") << QStringList{"--teacher", "--from=2026-09-01"} << StartMode::Teacher
                                          << none << "";
    QTest::newRow("period alone") << QStringList{"--from", "2026-09-01"} << StartMode::Error << none << "";
    // The dialog export takes no period on the command line, although the plain export of results
    // does.
    QTest::newRow("period of a dialog")
        << QStringList{"--export-results-dialog", "--to", "2026-09-01"} << StartMode::Error << none << "";
    // The form is right but February has no 30th day, so the date has to be checked against the
    // calendar and not only against a pattern.
    QTest::newRow("no such day") << QStringList{"--export-items", "i.csv", "--from", "2026-02-30"}
                                 << StartMode::Error << none << "";
    QTest::newRow("Russian date form") << QStringList{"--export-items", "i.csv", "--to", "30.09.2026"}
                                       << StartMode::Error << none << "";
    // A date without a time starts at 00:00 for --from, so the period would run from 09-02 00:00
    // to 09-01 23:59. The end is one minute before the start, the smallest step backwards that
    // minutes allow.
    QTest::newRow("period backwards")
        << QStringList{"--export-items", "i.csv", "--from", "2026-09-02", "--to", "2026-09-01T23:59"}
        << StartMode::Error << none << "";
    QTest::newRow("from twice") << QStringList{"--teacher", "--from", "2026-09-01", "--from", "2026-09-02"}
                                << StartMode::Error << none << "";
    QTest::newRow("a service with its CA") << QStringList{"--store", "https://s:8443", "--store-ca", "/etc/ca.crt"}
                                           << StartMode::Windows << "https://s:8443" << "";
    QTest::newRow("no CA file") << QStringList{"--store-ca", ""} << StartMode::Error << none << "";
    QTest::newRow("CA twice") << QStringList{"--store-ca", "/a.crt", "--store-ca", "/b.crt"} << StartMode::Error
                              << none << "";
    // The folder and the address of an import go to fields of their own, so store and target stay
    // empty here; commandsKeepTheirValues() checks those fields.
    QTest::newRow("import") << QStringList{"--import-store", "/mnt/lab", "--server", "https://s:8443"}
                            << StartMode::ImportStore << none << "";
    QTest::newRow("import without a server") << QStringList{"--import-store", "/mnt/lab"} << StartMode::Error
                                             << none << "";
    // An address in --store does not stand in for --server: the import still has no destination.
    QTest::newRow("import to the store") << QStringList{"--import-store", "/mnt/lab", "--store", "https://s"}
                                         << StartMode::Error << none << "";
    QTest::newRow("import and export")
        << QStringList{"--import-store", "/mnt/lab", "--server", "https://s", "--export-results", "r.csv"}
        << StartMode::Error << none << "";
    QTest::newRow("import of a period")
        << QStringList{"--import-store", "/mnt/lab", "--server", "https://s", "--from", "2026-09-01"}
        << StartMode::Error << none << "";
    QTest::newRow("server alone") << QStringList{"--server", "https://s"} << StartMode::Error << none << "";
    QTest::newRow("check") << QStringList{"--check-server", "https://s:8443", "--store-ca", "/etc/ca.crt"}
                           << StartMode::CheckServer << none << "";
    QTest::newRow("check with a server") << QStringList{"--check-server", "https://s", "--server", "https://t"}
                                         << StartMode::Error << none << "";
    QTest::newRow("check and the teacher") << QStringList{"--check-server", "https://s", "--teacher"}
                                           << StartMode::Error << none << "";
    QTest::newRow("check of nothing") << QStringList{"--check-server", ""} << StartMode::Error << none << "";
    QTest::newRow("generated variants") << QStringList{"--variants", "generated"} << StartMode::Windows << none
                                        << "";
    QTest::newRow("fixed variants on a folder")
        << QStringList{"--variants=fixed", "--store", "/mnt/lab"} << StartMode::Windows << "/mnt/lab" << "";
    QTest::newRow("variants of another name") << QStringList{"--variants", "random"} << StartMode::Error << none
                                              << "";
    // The value is matched with its case, so only the lower-case spelling counts. The same holds
    // for a value from the settings, see variantsAreChosenInTheStoresOrder_data().
    QTest::newRow("variants in capitals") << QStringList{"--variants", "Generated"} << StartMode::Error << none
                                          << "";
    QTest::newRow("variants twice") << QStringList{"--variants", "fixed", "--variants", "generated"}
                                    << StartMode::Error << none << "";
    // Only a seat draws: the teacher's side and the exports would silently ignore it.
    QTest::newRow("variants of the teacher") << QStringList{"--teacher", "--variants", "generated"}
                                             << StartMode::Error << none << "";
    QTest::newRow("variants of an export")
        << QStringList{"--export-variants", "v.csv", "--variants", "generated"} << StartMode::Error << none << "";
    QTest::newRow("results with the unfinished")
        << QStringList{"--export-results", "r.csv", "--unfinished"} << StartMode::ExportResults << none << "r.csv";
    // --unfinished only modifies an export that can show unfinished attempts; with no mode, or
    // with the summary as in the next row, it is an error and not a flag silently dropped.
    QTest::newRow("the unfinished alone") << QStringList{"--unfinished"} << StartMode::Error << none << "";
    QTest::newRow("the unfinished of the summary")
        << QStringList{"--export-summary", "s.csv", "--unfinished"} << StartMode::Error << none << "";
    QTest::newRow("variants of a check")
        << QStringList{"--check-server", "https://s", "--variants", "fixed"} << StartMode::Error << none << "";
    QTest::newRow("journal") << QStringList{"--export-journal", "j.csv"} << StartMode::ExportJournal << none
                             << "j.csv";
    // The extension plays no part in choosing the mode: the parser passes j.xlsx on in target just
    // as it does j.csv.
    QTest::newRow("journal of a class and a period")
        << QStringList{"--export-journal", "j.xlsx", "--class", "7А", "--from", "2026-09-01"}
        << StartMode::ExportJournal << none << "j.xlsx";
    QTest::newRow("journal and results")
        << QStringList{"--export-journal", "j.csv", "--export-results", "r.csv"} << StartMode::Error << none << "";
    QTest::newRow("results of a class")
        << QStringList{"--export-results", "r.csv", "--class=7А", "--unfinished"} << StartMode::ExportResults
        << none << "r.csv";
    QTest::newRow("a class alone") << QStringList{"--class", "7А"} << StartMode::Error << none << "";
    QTest::newRow("a class of the window")
        << QStringList{"--teacher", "--class", "7А"} << StartMode::Error << none << "";
    QTest::newRow("a class of the variants")
        << QStringList{"--export-variants", "v.csv", "--class", "7А"} << StartMode::Error << none << "";
    // The name is trimmed before it is judged, so a single space counts as no name at all.
    QTest::newRow("a class of no name")
        << QStringList{"--export-items", "i.csv", "--class", " "} << StartMode::Error << none << "";
    QTest::newRow("two classes")
        << QStringList{"--export-items", "i.csv", "--class", "7А", "--class", "7Б"} << StartMode::Error << none
        << "";
    // --import-classes works on a store and therefore accepts --store. Its own file goes to
    // classesFile, which is why target is expected empty.
    QTest::newRow("classes imported")
        << QStringList{"--import-classes", "list.csv", "--store", "/mnt/lab"} << StartMode::ImportClasses
        << "/mnt/lab" << "";
    QTest::newRow("classes imported into a class")
        << QStringList{"--import-classes", "list.csv", "--class", "7А"} << StartMode::Error << none << "";
    QTest::newRow("classes imported and exported")
        << QStringList{"--import-classes", "list.csv", "--export-summary", "s.csv"} << StartMode::Error << none
        << "";
    QTest::newRow("classes of no file") << QStringList{"--import-classes", ""} << StartMode::Error << none << "";
}

// Pins down how dates become the bounds of a period, in whole minutes of local time. A bare day
// means its first minute in --from and its last minute in --to, so the closing day is covered to
// its end.
void TestStartOptions::periodBounds() {
    StartOptionsParser parser;
    const StartOptions options = parser.parse(
        {"trigtest", "--export-summary", "s.csv", "--from", "2026-09-01", "--to", "2026-09-30T15:00"});
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas of the initializer would otherwise split it into several arguments of QCOMPARE.
    QCOMPARE(options.period.from, (AttemptTime{2026, 9, 1, 0, 0, 0, 0}.localMinutes()));
    QCOMPARE(options.period.to, (AttemptTime{2026, 9, 30, 15, 0, 0, 0}.localMinutes()));
    // The same parser is used again, so a --from left over from the first call would show up in
    // the next check.
    const StartOptions dayOnly = parser.parse({"trigtest", "--teacher", "--to", "2026-09-30"});
    QVERIFY(!dayOnly.period.from);
    // --to 2026-09-30 without a time becomes 23:59 of that day, whereas the explicit 15:00 above
    // was kept as written.
    QCOMPARE(dayOnly.period.to, (AttemptTime{2026, 9, 30, 23, 59, 0, 0}.localMinutes()));
    // The message has to quote the value as typed and name the option it came with, so that a user
    // who gave both dates knows which one to correct.
    const StartOptions wrong = parser.parse({"trigtest", "--teacher", "--to", "30.09.2026"});
    QCOMPARE(wrong.error, QString("Неверная дата «30.09.2026» в --to: нужна дата вида 2026-09-01 или 2026-09-01T08:30."));
}

// Runs one row of parse_data() through a fresh parser. The mode and the presence of a message are
// checked for every row, the remaining fields only for command lines that were accepted.
void TestStartOptions::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(StartMode, mode);
    QFETCH(QString, store);
    QFETCH(QString, target);

    StartOptionsParser parser;
    // The first element is the program's name, as in argv. Without it the row's first option would
    // be taken for that name.
    const StartOptions options = parser.parse(QStringList{"trigtest"} + arguments);
    QCOMPARE(options.mode, mode);
    // Ties the two signs of failure together: a message exists exactly when the mode is Error, so
    // callers may test either one.
    QCOMPARE(options.error.isEmpty(), mode != StartMode::Error);
    // After an error the other fields carry no promise, so they are not compared.
    if (mode == StartMode::Error) return;
    QCOMPARE(options.store.value_or("<none>"), store);
    QCOMPARE(options.target, target);
    // Derived from the row itself instead of a column: the flag must be true where --unfinished
    // was given and false in all the other accepted rows.
    QCOMPARE(options.unfinished, arguments.contains("--unfinished"));
}

// Rows for preliminaryMode(), which must find the mode while Qt's own options are still among the
// arguments. QGuiApplication removes the ones it recognizes only once it is constructed.
void TestStartOptions::qtOptionsDoNotHideTheMode_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartMode>("mode");

    // The value of -platform must be skipped together with the option; parse_data() shows that a
    // lone word is otherwise a stray argument and an error.
    QTest::newRow("platform") << QStringList{"-platform", "offscreen"} << StartMode::Windows;
    // Not a bundle of -r -e -v ...: it must not read as --version.
    QTest::newRow("reverse") << QStringList{"-reverse"} << StartMode::Windows;
    QTest::newRow("export with platform")
        << QStringList{"-platform", "offscreen", "--export-summary", "s.csv"} << StartMode::ExportSummary;
    // Qt's options may also follow the mode, so the search cannot stop at either kind.
    QTest::newRow("dialog") << QStringList{"--export-results-dialog", "-style", "fusion"}
                            << StartMode::ExportResultsDialog;
    // Being tolerant of Qt's options must not make it tolerant of everything: an option one letter
    // short of a known one is still an error.
    QTest::newRow("typo") << QStringList{"--export-result", "r.csv"} << StartMode::Error;
    QTest::newRow("items") << QStringList{"--export-items", "-", "-platform", "offscreen"} << StartMode::ExportItems;
    QTest::newRow("teacher") << QStringList{"--teacher"} << StartMode::Teacher;
    QTest::newRow("variants") << QStringList{"--export-variants", "-", "-platform", "offscreen"}
                              << StartMode::ExportVariants;
    // The console commands need no display either.
    QTest::newRow("import") << QStringList{"--import-store", "d", "--server", "https://s", "-platform", "xcb"}
                            << StartMode::ImportStore;
    QTest::newRow("check") << QStringList{"--check-server", "https://s"} << StartMode::CheckServer;
    // A wrong value is told on the terminal, without a display.
    QTest::newRow("wrong variants") << QStringList{"--variants", "all"} << StartMode::Error;
    // Choosing the variants selects no mode by itself, so the windows are started and Qt's option
    // is left alone.
    QTest::newRow("generated variants") << QStringList{"--variants", "generated", "-platform", "xcb"}
                                        << StartMode::Windows;
}

// Checks only the early answer about the mode. The values of the options and the messages belong
// to the tests of parse().
void TestStartOptions::qtOptionsDoNotHideTheMode() {
    QFETCH(QStringList, arguments);
    QFETCH(StartMode, mode);
    QCOMPARE(StartOptionsParser().preliminaryMode(QStringList{"trigtest"} + arguments), mode);
}

// Looks for the options with the Russian names of their values, for Russian descriptions and for
// the environment variables a user may set. An option that is renamed must be renamed in this list
// too.
void TestStartOptions::helpListsEveryOptionInRussian() {
    StartOptionsParser parser;
    parser.parse({"trigtest"});
    const QString help = parser.helpText();
    // The loop passes plain C strings because QVERIFY2 wants one as its message: on failure it
    // prints the very option that is absent from the help.
    for (const char* option :
         {"--help", "--version", "--store <папка>", "--export-results <файл>", "--export-summary <файл>",
          "--export-results-dialog", "--export-summary-dialog", "--export-items <файл>", "--from <дата>",
          "--to <дата>", "--teacher", "--store-ca <файл>", "--import-store <папка>", "--server <адрес>",
          "--check-server <адрес>", "--export-variants <файл>", "--count <число>", "--first <номер>",
          "--variants <вид>", "--unfinished"})
        QVERIFY2(help.contains(option), option);
    // These descriptions would come out in English if Qt's built-in texts for help and version
    // were left in place.
    QVERIFY(help.contains("Тест по графикам тригонометрических функций."));
    QVERIFY(help.contains("Показать эту справку и выйти."));
    QVERIFY(help.contains("TRIGTEST_STORE"));
    QVERIFY(help.contains("TRIGTEST_STORE_CA"));
    QVERIFY(help.contains("TRIGTEST_TEACHER_PASSWORD"));
    QVERIFY(help.contains("TRIGTEST_VARIANTS"));
    // The service draws by its own configuration; the help says the seat's choice is not used there.
    QVERIFY(help.simplified().contains("С сервером школы варианты выбирает сервер по своим настройкам"));
    // Such an address is recognized as a server, as aServerIsNamedInTheSamePlaces_data() shows,
    // but the help must not offer it to users.
    QVERIFY(!help.contains("postgresql"));
}

// Rows for settingsFolder(): the user's settings file is asked before the machine-wide one, and
// the path has to survive being stored and read back.
void TestStartOptions::settingsFolder_data() {
    QTest::addColumn<QString>("user");    // "" for no user file
    QTest::addColumn<QString>("system");  // "" for no system-wide file
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("from");  // the file named in messages: "user", "system" or ""

    QTest::newRow("set once for the lab") << ""
                                          << "/mnt/lab/trigtest"
                                          << "/mnt/lab/trigtest"
                                          << "system";
    QTest::newRow("the user's file first") << "/home/u/store"
                                           << "/mnt/lab/trigtest"
                                           << "/home/u/store"
                                           << "user";
    QTest::newRow("Cyrillic path") << ""
                                   << "/mnt/школа/тест"
                                   << "/mnt/школа/тест"
                                   << "system";
    // In the INI format of QSettings an unquoted comma splits a value into a list, which would no
    // longer convert to a single string. The path must come back whole.
    QTest::newRow("comma in the path") << ""
                                       << "/mnt/9а,9б"
                                       << "/mnt/9а,9б"
                                       << "system";
    QTest::newRow("none") << ""
                          << ""
                          << "<none>"
                          << "";
}

// Writes the files a row asks for and reads the folder back with settingsStoreFolder(), checking
// both the folder and the file it is attributed to.
void TestStartOptions::settingsFolder() {
    QFETCH(QString, user);
    QFETCH(QString, system);
    QFETCH(QString, expected);
    QFETCH(QString, from);

    test::AppSettings settings;
    // An empty cell means that nothing is written in that scope, so the lookup has to get past a
    // scope without a file.
    if (!user.isEmpty()) settings.write(QSettings::UserScope, absolute(user).toStdString());
    if (!system.isEmpty()) settings.write(QSettings::SystemScope, absolute(system).toStdString());

    const std::optional<SettingsFolder> folder = settingsStoreFolder();
    QCOMPARE(QString::fromStdString(folder ? folder->folder : "<none>"), absolute(expected));
    // Messages to the user name this file, so it must be the one the folder really came from and
    // not merely the first one looked at.
    if (folder)
        QCOMPARE(folder->file, settings.name(from == "user" ? QSettings::UserScope : QSettings::SystemScope));
}

// Walks one setup down the order option, environment, settings. The places are filled at the same
// time, and removing the winner must uncover the next one.
void TestStartOptions::chosenStoreFollowsPrecedence() {
    test::AppSettings settings;
    settings.write(QSettings::UserScope, absolute("/mnt/lab").toStdString());
    qputenv("TRIGTEST_STORE", absolute("/srv/env").toUtf8());
    // Builds the expected path through pathFromUtf8() because std::filesystem::path reads a plain
    // narrow string in the platform's own encoding, which need not be UTF-8.
    const auto choice = [](const QString& folder, StoreSource source) {
        return StoreChoice{pathFromUtf8(absolute(folder).toStdString()), source};
    };

    StartOptions options;
    // The settings file names /mnt/lab at this moment too, so the result shows that the
    // environment wins over it.
    QCOMPARE(chosenStore(options), choice("/srv/env", StoreSource::Environment));
    options.store = absolute("/opt/cli");
    // TRIGTEST_STORE is still set here; the option has to beat it and not just fill a gap.
    QCOMPARE(chosenStore(options), choice("/opt/cli", StoreSource::Option));
    // Both higher places must be cleared before the settings can be seen: with either of them
    // left, the last check would get /opt/cli or /srv/env.
    options.store.reset();
    qunsetenv("TRIGTEST_STORE");
    QCOMPARE(chosenStore(options), choice("/mnt/lab", StoreSource::Settings));
}

// Rows for relativeFolders(). A relative path on the command line or in the environment is
// resolved against the current folder, while in a settings file only a full path or one beginning
// with ~/ is accepted, since the file serves programs started from any folder.
void TestStartOptions::relativeFolders_data() {
    QTest::addColumn<QString>("option");       // "" for none
    QTest::addColumn<QString>("environment");  // "" for none
    QTest::addColumn<QString>("settings");     // "" for none
    // Where the folder ends up: "home/…" under the home folder, "here/…" under the current
    // folder, or "refused" for the message naming the settings file.
    QTest::addColumn<QString>("expected");

    QTest::newRow("settings: home") << ""
                                    << ""
                                    << "~/lab"
                                    << "home/lab";
    QTest::newRow("settings: deeper in home") << ""
                                              << ""
                                              << "~/школа/9а"
                                              << "home/школа/9а";
    QTest::newRow("settings: relative") << ""
                                        << ""
                                        << "lab"
                                        << "refused";
    QTest::newRow("settings: dot") << ""
                                   << ""
                                   << "./lab"
                                   << "refused";
    QTest::newRow("settings: parent") << ""
                                      << ""
                                      << "../lab"
                                      << "refused";
    // Only the prefix ~/ followed by a path is expanded. The tilde alone and the ~teacher form of
    // the next row count as relative paths and are refused.
    QTest::newRow("settings: tilde alone") << ""
                                           << ""
                                           << "~"
                                           << "refused";
    QTest::newRow("settings: another user's home") << ""
                                                   << ""
                                                   << "~teacher/lab"
                                                   << "refused";
    // Settings values are not expanded the way a shell does it, so $HOME/lab is just a relative
    // path whose first folder is called $HOME.
    QTest::newRow("settings: $HOME") << ""
                                     << ""
                                     << "$HOME/lab"
                                     << "refused";
    QTest::newRow("option: current folder") << "lab"
                                            << ""
                                            << ""
                                            << "here/lab";
    QTest::newRow("environment: current folder") << ""
                                                 << "lab"
                                                 << ""
                                                 << "here/lab";
    // The settings hold a path that would be refused, but a higher place has already decided, so
    // the setting must not raise an error.
    QTest::newRow("option beats a relative setting") << "lab"
                                                     << ""
                                                     << "lab"
                                                     << "here/lab";
    QTest::newRow("environment beats a relative setting") << ""
                                                          << "env"
                                                          << "x"
                                                          << "here/env";
}

// Resolves one row with chosenStore() and checks either the exact refusal or the resulting
// directory.
void TestStartOptions::relativeFolders() {
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, settings);
    QFETCH(QString, expected);

    test::AppSettings place;
    test::TempDir home;
    if (!settings.isEmpty()) place.write(QSettings::UserScope, settings.toStdString());
    // Takes its path from home and is declared after it, so it is also destroyed before it.
    const test::HomeFolder homeFolder(home.path());
    if (!environment.isEmpty()) qputenv("TRIGTEST_STORE", environment.toUtf8());
    StartOptions options;
    if (!option.isEmpty()) options.store = option;

    // Exactly one of choice and error is filled by the block below: chosenStore() either returns a
    // choice or throws StoreChoiceError.
    std::optional<StoreChoice> choice;
    QString error;
    try {
        choice = chosenStore(options);
    } catch (const StoreChoiceError& e) {
        error = QString::fromUtf8(e.what());
    }
    // Unset before the first check, because a failing check returns from the function at once and
    // would leave the variable set for the tests that follow.
    qunsetenv("TRIGTEST_STORE");

    if (expected == "refused") {
        QVERIFY(!choice);
        const std::string file = place.name(QSettings::UserScope);
        // The message is compared whole: it has to name the settings file, quote the value as it
        // was written there, before any expansion, and say how to correct it.
        QCOMPARE(error, QString::fromStdString("В файле настроек «" + file +
                                               "» ключ folder группы [store] задаёт относительный путь «" +
                                               settings.toStdString() +
                                               "». Укажите полный путь к папке или путь от домашней папки, "
                                               "начиная его с ~/."));
        return;
    }
    // When a row that should succeed was refused, the text of the refusal becomes the failure
    // message of the test.
    QVERIFY2(choice, qPrintable(error));
    const bool inHome = expected.startsWith("home/");
    const std::filesystem::path base = inHome ? homeFolder.path() : std::filesystem::current_path();
    // "home/" and "here/" are both five characters long, so mid(5) drops either one:
    // "home/школа/9а" leaves "школа/9а", which is appended to the home folder. A new prefix in the
    // table would need the same length.
    const std::filesystem::path rest = pathFromUtf8(expected.mid(5).toStdString());
    QCOMPARE(choice->directory, base / rest);
}

// Rows for theCaIsNamedInTheSameOrder(). Each setup is judged twice, for a seat and for the
// teacher, because the two roles trust different places.
void TestStartOptions::theCaIsNamedInTheSameOrder_data() {
    QTest::addColumn<QString>("option");       // --store-ca, "" for none
    QTest::addColumn<QString>("environment");  // TRIGTEST_STORE_CA, "" for none
    QTest::addColumn<QString>("settings");     // the machine's [store] ca, "" for none
    QTest::addColumn<QString>("ca");           // chosen, "" for the system's certificates
    QTest::addColumn<int>("source");
    // For the teacher, whom the environment never points (anyone on the account may set it):
    // the CA chosen, or "refused".
    QTest::addColumn<QString>("teachersCa");
    QTest::addColumn<int>("teachersSource");

    const int option = int(StoreSource::Option), environment = int(StoreSource::Environment),
              settings = int(StoreSource::Settings);
    QTest::newRow("settings") << "" << "" << "/etc/trigtest/school.crt" << "/etc/trigtest/school.crt" << settings
                              << "/etc/trigtest/school.crt" << settings;
    // The roles part here: the seat follows the environment, while the teacher skips it and gets
    // the certificate of the machine's settings.
    QTest::newRow("environment over settings")
        << "" << "/srv/env.crt" << "/etc/trigtest/school.crt" << "/srv/env.crt" << environment
        << "/etc/trigtest/school.crt" << settings;
    // With nothing but the environment to go by, the teacher is refused and not quietly moved to
    // the system's certificates. The source cell after "refused" is not read.
    QTest::newRow("environment alone") << "" << "/srv/env.crt" << "" << "/srv/env.crt" << environment << "refused"
                                       << environment;
    QTest::newRow("option over all") << "/opt/mine.crt" << "/srv/env.crt" << "/etc/trigtest/school.crt"
                                     << "/opt/mine.crt" << option << "/opt/mine.crt" << option;
    // No certificate is named anywhere, so there is no source to compare; the two source cells are
    // fillers.
    QTest::newRow("none: the system's") << "" << "" << "" << "" << option << "" << option;
}

// Asks chosenServer() for both roles under the same setup and passes the answers through
// serverChoiceProblem(), which holds the reason for a refusal.
void TestStartOptions::theCaIsNamedInTheSameOrder() {
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, settings);
    QFETCH(QString, ca);
    QFETCH(int, source);
    QFETCH(QString, teachersCa);
    QFETCH(int, teachersSource);
    test::AppSettings place;
    // The service itself always comes from the machine's settings, which both roles accept, so a
    // refusal can only be due to the certificate.
    place.write(QSettings::SystemScope, "https://lab-server:8443", absolute(settings).toStdString());
    if (!environment.isEmpty()) qputenv("TRIGTEST_STORE_CA", absolute(environment).toUtf8());
    StartOptions options;
    if (!option.isEmpty()) options.storeCa = absolute(option);

    for (const ServerRole role : {ServerRole::Seat, ServerRole::Teacher}) {
        const bool teacher = role == ServerRole::Teacher;
        const QString wanted = teacher ? teachersCa : ca;
        const std::optional<ServerChoice> chosen = chosenServer(options, role);
        QVERIFY(chosen);
        if (wanted == "refused") {
            // The refusal comes in two steps: chosenServer() still returns a choice, and only
            // serverChoiceProblem() turns it down. A caller that omits the second call would go on
            // with a certificate the role may not use.
            QVERIFY(serverChoiceProblem(*chosen, role).has_value());
            // The message must name the variable, so that the user can tell which place caused the
            // refusal.
            QVERIFY(serverChoiceProblem(*chosen, role)->find("TRIGTEST_STORE_CA") != std::string::npos);
            continue;
        }
        // A certificate that was not named is an empty optional, read here as an empty string to
        // match the empty cell of the table.
        QCOMPARE(QString::fromStdString(chosen->ca.value_or("")), wanted.isEmpty() ? QString() : absolute(wanted));
        // Without a certificate caSource has nothing to describe, so the checks of its origin are
        // skipped.
        if (!chosen->ca) continue;
        // The table stores the source as int, so the enum is converted the same way for the
        // comparison.
        QCOMPARE(int(chosen->caSource), teacher ? teachersSource : source);
        if (chosen->caSource == StoreSource::Settings)
            QCOMPARE(chosen->caSettingsFile, place.name(QSettings::SystemScope));
        QCOMPARE(serverChoiceProblem(*chosen, role), std::nullopt);
    }
    qunsetenv("TRIGTEST_STORE_CA");
}

// Rows for the rule that the teacher's side accepts a service or its certificate from the
// machine's settings but not from the user's own, which whoever uses the account can edit. A seat
// follows the user's settings first.
void TestStartOptions::theTeacherNeverTakesAServiceFromTheUsersSettings_data() {
    QTest::addColumn<QString>("userStore");    // the user's own [store] folder, "" for none
    QTest::addColumn<QString>("userCa");       // and ca
    QTest::addColumn<QString>("systemStore");  // the machine's
    QTest::addColumn<QString>("systemCa");
    QTest::addColumn<QString>("seat");         // what a seat is pointed at: "address|ca"
    QTest::addColumn<QString>("teacher");      // the teacher's side, or "refused: WORDS"

    const QString own = "https://student-laptop:8443";
    const QString school = "https://school:8443";
    // Nothing but the user's file names a service: the seat goes there, and the teacher gets an
    // explanation instead of an address.
    QTest::newRow("only the user's settings name a service")
        << own << "" << "" << ""
        << own + "|" << "refused: задан только в файле настроек пользователя";
    QTest::newRow("the machine's service wins for the teacher")
        << own << "" << school << "" << own + "|" << school + "|";
    // The address and the certificate are looked up separately. The seat combines the machine's
    // address with the user's certificate, and for the teacher that certificate alone is enough
    // for a refusal.
    QTest::newRow("the user's CA for the machine's service")
        << "" << "/home/u/mine.crt" << school << ""
        << school + "|/home/u/mine.crt" << "refused: корневой сертификат сервера школы для учителя задан только";
    QTest::newRow("the machine's CA wins for the teacher")
        << own << "/home/u/mine.crt" << school << "/etc/school.crt"
        << own + "|/home/u/mine.crt" << school + "|/etc/school.crt";
    // A folder in the user's settings decides for both roles, so neither is given a server,
    // although the machine's settings name one. The rule is about services, not about folders.
    QTest::newRow("a folder of the user's own is a folder for both")
        << "/home/u/store" << "" << school << "" << "" << "";
    QTest::newRow("the machine's settings alone")
        << "" << "" << school << "/etc/school.crt" << school + "|/etc/school.crt" << school + "|/etc/school.crt";
}

// Writes up to two settings files, then compares the seat's and the teacher's view of them in the
// form "address|ca".
void TestStartOptions::theTeacherNeverTakesAServiceFromTheUsersSettings() {
    QFETCH(QString, userStore);
    QFETCH(QString, userCa);
    QFETCH(QString, systemStore);
    QFETCH(QString, systemCa);
    QFETCH(QString, seat);
    QFETCH(QString, teacher);
    const auto pathOf = [](const QString& path) { return path.isEmpty() ? std::string() : absolute(path).toStdString(); };
    // An address is written as it stands and only a folder goes through absolute(), which is meant
    // for paths.
    const auto storeOf = [&](const QString& store) {
        return store.startsWith("https://") ? store.toStdString() : pathOf(store);
    };
    test::AppSettings place;
    // The file is written even when it has only a certificate; the store passed along is then
    // empty and has to count as naming none, so that the machine's address is still found.
    if (!userStore.isEmpty() || !userCa.isEmpty())
        place.write(QSettings::UserScope, storeOf(userStore), pathOf(userCa));
    if (!systemStore.isEmpty() || !systemCa.isEmpty())
        place.write(QSettings::SystemScope, storeOf(systemStore), pathOf(systemCa));
    const StartOptions options;
    const auto described = [&](const std::optional<ServerChoice>& choice) {
        if (!choice) return QString();
        return QString::fromStdString(choice->uri) + "|" + QString::fromStdString(choice->ca.value_or(""));
    };
    const auto expected = [&](const QString& text) {
        if (!text.contains('|')) return text;
        const QString ca = text.section('|', 1);
        return text.section('|', 0, 0) + "|" + (ca.isEmpty() ? QString() : absolute(ca));
    };

    const std::optional<ServerChoice> forSeat = chosenServer(options, ServerRole::Seat);
    QCOMPARE(described(forSeat), expected(seat));
    if (forSeat) QCOMPARE(serverChoiceProblem(*forSeat, ServerRole::Seat), std::nullopt);

    const std::optional<ServerChoice> forTeacher = chosenServer(options, ServerRole::Teacher);
    if (teacher.startsWith("refused: ")) {
        // A refused service is still returned as a choice. Were it an empty optional, the caller
        // would take it for a folder and have no reason to show.
        QVERIFY(forTeacher);
        const std::optional<std::string> problem = serverChoiceProblem(*forTeacher, ServerRole::Teacher);
        QVERIFY(problem);
        // "refused: " is nine characters long, so mid(9) leaves just the words that the message
        // must contain.
        QVERIFY2(problem->find(teacher.mid(9).toStdString()) != std::string::npos, problem->c_str());
        // The user's file has to be named as well, since that is where the unacceptable setting is
        // to be found.
        QVERIFY2(problem->find(place.name(QSettings::UserScope)) != std::string::npos, problem->c_str());
        return;
    }
    QCOMPARE(described(forTeacher), expected(teacher));
    if (forTeacher) QCOMPARE(serverChoiceProblem(*forTeacher, ServerRole::Teacher), std::nullopt);
}

// Checks the values that parse() does not compare: the folder, address, certificate, class and
// class file belonging to particular commands. One parser serves all the calls, so values carried
// over from an earlier call would be noticed.
void TestStartOptions::commandsKeepTheirValues() {
    StartOptionsParser parser;
    const StartOptions import = parser.parse({"trigtest", "--import-store", "/mnt/школа", "--server",
                                              "https://s:8443", "--store-ca", "/etc/ca.crt"});
    QCOMPARE(import.mode, StartMode::ImportStore);
    QCOMPARE(import.importFolder, "/mnt/школа");
    QCOMPARE(import.server, "https://s:8443");
    QCOMPARE(import.storeCa.value_or(""), "/etc/ca.crt");
    // The spaces around the class name are trimmed while the one inside is kept: " 10 мат "
    // becomes "10 мат".
    const StartOptions journal =
        parser.parse({"trigtest", "--export-journal", "-", "--class", " 10 мат ", "--to", "2026-12-31"});
    QCOMPARE(journal.mode, StartMode::ExportJournal);
    QCOMPARE(journal.className.value_or("<none>"), "10 мат");
    QVERIFY(journal.period.to);
    const StartOptions classes = parser.parse({"trigtest", "--import-classes", "/mnt/школа/классы.csv"});
    QCOMPARE(classes.mode, StartMode::ImportClasses);
    QCOMPARE(classes.classesFile, "/mnt/школа/классы.csv");
    // The class given two calls earlier must be gone: an absent --class is an empty optional, not
    // the last name or an empty one.
    QVERIFY(!parser.parse({"trigtest", "--export-summary", "s.csv"}).className);
    const StartOptions check = parser.parse({"trigtest", "--check-server=https://s"});
    QCOMPARE(check.mode, StartMode::CheckServer);
    // --check-server puts its own value into the field that --server fills for an import, so later
    // code reads the address from one place for both commands.
    QCOMPARE(check.server, "https://s");
    QVERIFY(!check.storeCa);
}

// Rows for generatedVariantsToExport(). Numbers of generated variants run from 100000 to 999999,
// which makes 900000 of them and gives --count its upper limit.
void TestStartOptions::generatedVariantsToExport_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("count");  // 0: the fixed five
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("error");  // the whole message, or empty

    const QString range = "нужно целое число от 1 до 900000.";
    const QString identities = "номера вариантов, составленных программой, — от 100000 до 999999.";
    QTest::newRow("the fixed five") << QStringList{} << 0 << 0 << "";
    // Without --first the numbering starts at the lowest number, 100000.
    QTest::newRow("from the first identity") << QStringList{"--count", "30"} << 30 << 100000 << "";
    QTest::newRow("from an identity") << QStringList{"--count=3", "--first=654321"} << 3 << 654321 << "";
    // The two variants are 999998 and 999999, so this request ends exactly on the last number.
    QTest::newRow("up to the last") << QStringList{"--count", "2", "--first", "999998"} << 2 << 999998 << "";
    QTest::newRow("every identity") << QStringList{"--count", "900000"} << 900000 << 100000 << "";
    // Both values are in range when taken alone, but 999999 - 999998 + 1 leaves only 2 numbers for
    // 3 variants. The message gives both figures.
    QTest::newRow("one past the last")
        << QStringList{"--count", "3", "--first", "999998"} << 0 << 0
        << "Вариантов с номера 999998 до последнего, 999999, всего 2, а в --count указано 3.";
    QTest::newRow("one more than all")
        << QStringList{"--count", "900001"} << 0 << 0 << "Неверное число вариантов «900001» в --count: " + range;
    QTest::newRow("none") << QStringList{"--count", "0"} << 0 << 0
                          << "Неверное число вариантов «0» в --count: " + range;
    QTest::newRow("negative") << QStringList{"--count=-5"} << 0 << 0
                              << "Неверное число вариантов «-5» в --count: " + range;
    QTest::newRow("words") << QStringList{"--count", "десять"} << 0 << 0
                           << "Неверное число вариантов «десять» в --count: " + range;
    QTest::newRow("a fraction") << QStringList{"--count", "2.5"} << 0 << 0
                                << "Неверное число вариантов «2.5» в --count: " + range;
    // Numbers below 100000 are not generated ones, so 3 is refused as a start even though it is a
    // valid whole number.
    QTest::newRow("a fixed number first") << QStringList{"--count", "1", "--first", "3"} << 0 << 0
                                          << "Неверный номер «3» в --first: " + identities;
    QTest::newRow("seven digits first") << QStringList{"--count", "1", "--first", "1000000"} << 0 << 0
                                        << "Неверный номер «1000000» в --first: " + identities;
    // Without --count the fixed variants are exported and have no starting number, so --first
    // would have no effect; it is refused instead of ignored.
    QTest::newRow("first without a count")
        << QStringList{"--first", "100000"} << 0 << 0
        << "Параметр --first действует только вместе с --count: без него записываются пять постоянных вариантов.";
    QTest::newRow("count twice") << QStringList{"--count", "1", "--count", "2"} << 0 << 0
                                 << "Параметр --count указан дважды.";
}

// Adds a row's arguments to a valid --export-variants command, so that whatever error appears is
// due to --count or --first.
void TestStartOptions::generatedVariantsToExport() {
    QFETCH(QStringList, arguments);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(QString, error);
    StartOptionsParser parser;
    const StartOptions options = parser.parse(QStringList{"trigtest", "--export-variants", "v.csv"} + arguments);
    // Compared for accepted rows as well, where the message has to be empty.
    QCOMPARE(options.error, error);
    if (!error.isEmpty()) {
        QCOMPARE(options.mode, StartMode::Error);
        return;
    }
    QCOMPARE(options.mode, StartMode::ExportVariants);
    QCOMPARE(options.variantCount.value_or(0), count);
    // Where no count was given, firstVariant has no meaning and its value is not checked.
    if (count) QCOMPARE(options.firstVariant, first);

    // Neither means anything to another command.
    for (const QStringList& other : {QStringList{"--export-results", "r.csv", "--count", "3"},
                                     QStringList{"--first", "100000"}}) {
        // The first list has another command and the second has none; both must get the same
        // message, because without --export-variants the two options have nothing to act on.
        const StartOptions wrong = parser.parse(QStringList{"trigtest"} + other);
        QCOMPARE(wrong.error, QString("Параметры --count и --first действуют только вместе с --export-variants."));
    }
}

// Rows for variantsAreChosenInTheStoresOrder(): option, environment, user's settings, machine's
// settings, then the fixed five. The first place that names anything decides, and a wrong value
// there is an error, never a reason to try the next place. In refused rows the source and from
// cells are not read.
void TestStartOptions::variantsAreChosenInTheStoresOrder_data() {
    QTest::addColumn<QString>("option");       // --variants, "" for none
    QTest::addColumn<QString>("environment");  // TRIGTEST_VARIANTS, "<unset>" for none
    QTest::addColumn<QString>("user");         // [test] variants of the user's settings, "" for none
    QTest::addColumn<QString>("system");       // and of the machine's
    QTest::addColumn<VariantSource>("source");
    QTest::addColumn<StoreSource>("from");
    QTest::addColumn<QString>("file");     // the settings file chosen from: "user", "system" or ""
    QTest::addColumn<QString>("refused");  // the message's start, the file's name following it; or ""

    const QString unset = "<unset>";
    const auto fixed = VariantSource::Fixed, generated = VariantSource::Generated;
    QTest::newRow("nothing: the fixed five, as always")
        << "" << unset << "" << "" << fixed << StoreSource::Default << "" << "";
    QTest::newRow("the lab's settings") << "" << unset << "" << "generated" << generated << StoreSource::Settings
                                        << "system" << "";
    QTest::newRow("the user's settings first") << "" << unset << "fixed" << "generated" << fixed
                                               << StoreSource::Settings << "user" << "";
    QTest::newRow("the environment over the settings")
        << "" << "generated" << "fixed" << "fixed" << generated << StoreSource::Environment << "" << "";
    // An empty variable is set but names nothing, so the search goes on to the settings. The
    // marker "<unset>" is what lets the table tell it from a missing variable.
    QTest::newRow("an empty environment names nothing")
        << "" << "" << "" << "generated" << generated << StoreSource::Settings << "system" << "";
    QTest::newRow("the option over all") << "fixed" << "generated" << "generated" << "generated" << fixed
                                         << StoreSource::Option << "" << "";
    // The environment and the user's settings both hold unknown values, yet neither is reported,
    // since the option has already decided.
    QTest::newRow("a wrong setting hidden by the option")
        << "generated" << "all" << "всегда" << "" << generated << StoreSource::Option << "" << "";
    QTest::newRow("a wrong value in the lab's settings")
        << "" << unset << "" << "Generated" << fixed << StoreSource::Default << "system"
        << "В файле настроек «";
    // The machine's value is valid, but the user's file comes first and its error must be shown:
    // falling through would hide the mistake behind a choice nobody made there.
    QTest::newRow("a wrong value of the user's over the lab's")
        << "" << unset << "random" << "generated" << fixed << StoreSource::Default << "user"
        << "В файле настроек «";
    QTest::newRow("a wrong environment") << "" << "1" << "" << "generated" << fixed << StoreSource::Default << ""
                                         << "Переменная окружения TRIGTEST_VARIANTS задаёт «1»: ";
}

// Sets up the four places for one row, asks chosenVariants(), and checks either the choice with
// its origin or the whole text of the refusal.
void TestStartOptions::variantsAreChosenInTheStoresOrder() {
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, user);
    QFETCH(QString, system);
    QFETCH(VariantSource, source);
    QFETCH(StoreSource, from);
    QFETCH(QString, file);
    QFETCH(QString, refused);

    test::AppSettings place;
    for (const auto& [scope, value] : {std::pair{QSettings::UserScope, user}, std::pair{QSettings::SystemScope, system}}) {
        if (value.isEmpty()) continue;
        // Puts a store folder in the file first, so the variants key is read from a file that also
        // holds the store's settings.
        place.write(scope, absolute("/mnt/lab").toStdString());
        QSettings settings(QSettings::NativeFormat, scope, "trigtest", "trigtest");
        // The part before the slash is the group, so this is the key variants in [test], just as
        // the refusal names it.
        settings.setValue("test/variants", value);
        // sync() writes the value out now, so that other QSettings objects can read it, and makes
        // a failed write visible in the status() checked next.
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    // Only the marker leaves the variable alone; an empty cell really sets it to an empty string.
    if (environment != "<unset>") qputenv("TRIGTEST_VARIANTS", environment.toUtf8());
    // The option goes through the parser instead of being set by hand, because the parser is what
    // checks its value; chosenVariants() then receives what a real start would give it.
    const StartOptions options =
        StartOptionsParser().parse(option.isEmpty() ? QStringList{"trigtest"} : QStringList{"trigtest", "--variants", option});
    QCOMPARE(options.mode, StartMode::Windows);

    std::optional<VariantChoice> choice;
    QString error;
    try {
        // A bad value in the environment or the settings is thrown as StoreChoiceError, the same
        // type chosenStore() uses, so callers can handle both choices in one place.
        choice = chosenVariants(options);
    } catch (const StoreChoiceError& e) {
        error = QString::fromUtf8(e.what());
    }
    // Done ahead of the checks below, since the first one to fail would leave the function with
    // the variable still set.
    qunsetenv("TRIGTEST_VARIANTS");
    const QString fileName =
        file.isEmpty() ? QString()
                       : QString::fromStdString(place.name(file == "user" ? QSettings::UserScope : QSettings::SystemScope));

    if (!refused.isEmpty()) {
        QVERIFY(!choice);
        // The allowed values are taken from variantValuesText(), so the expected messages follow
        // that list if it changes.
        const QString values = QString::fromStdString(variantValuesText()) + ".";
        if (fileName.isEmpty()) {
            QCOMPARE(error, refused + values);
        } else {
            // For "Generated" in the machine's file the expected text is the row's opening, the
            // file's name, the key and group, «Generated» and then the allowed values. For the
            // environment the row's opening already contains the quoted value.
            const QString value = file == "user" ? user : system;
            QCOMPARE(error, refused + fileName + "» ключ variants группы [test] задаёт «" + value + "»: " + values);
        }
        return;
    }
    QVERIFY2(choice, qPrintable(error));
    QCOMPARE(choice->source, source);
    QCOMPARE(choice->from, from);
    // The file is named only for a choice made from the settings; for the option, the environment
    // and the default it has to be empty.
    QCOMPARE(QString::fromStdString(choice->settingsFile), fileName);
}

// Builds a main() with QCoreApplication, so the tests run without a display. The .moc file
// included next holds the meta-object of a Q_OBJECT class defined in a .cpp file, and the program
// would not link without it.
QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"

void TestStartOptions::aServerIsNamedInTheSamePlaces_data() {
    QTest::addColumn<QString>("option");       // "" for none
    QTest::addColumn<QString>("environment");  // "" for none
    QTest::addColumn<QString>("settings");     // "" for none
    QTest::addColumn<QString>("server");       // the address chosen, "" for a folder
    QTest::addColumn<int>("source");

    // The addresses are only parsed and compared, so no such host has to exist.
    const QString lab = "https://lab-server.school.local:8443";
    const QString short_ = "https://lab-server";
    const int option = int(StoreSource::Option), environment = int(StoreSource::Environment),
              settings = int(StoreSource::Settings);
    QTest::newRow("settings") << "" << "" << lab << lab << settings;
    QTest::newRow("settings, no port") << "" << "" << short_ << short_ << settings;
    QTest::newRow("environment over settings") << "" << short_ << lab << short_ << environment;
    // The settings name a folder here, and the server in the option still wins: the order of
    // places does not depend on the kind of value.
    QTest::newRow("option over all") << lab << short_ << "/mnt/lab" << lab << option;
    // The first place that names anything decides, folder or server.
    QTest::newRow("a folder option hides a server") << "/mnt/lab" << short_ << lab << "" << option;
    // The folder in the environment ends the search, so the server in the settings is not used and
    // no server is returned. Where no server is expected the source cell is not read.
    QTest::newRow("a folder in the environment") << "" << "/srv/env" << lab << "" << environment;
    QTest::newRow("an empty environment hides nothing") << "" << "" << lab << lab << settings;
    QTest::newRow("a folder in the settings") << "" << "" << "/mnt/lab" << "" << settings;
    // Chosen, to be refused with the reason rather than taken for a folder of that name.
    QTest::newRow("plain HTTP is a server") << "" << "" << "http://lab-server" << "http://lab-server" << settings;
    // Any value written with a scheme this way counts as a server and keeps its address as typed.
    // Whether it can be used is decided later.
    QTest::newRow("a database is a server")
        << "" << "postgresql://lab-server/school" << "" << "postgresql://lab-server/school" << environment;
    QTest::newRow("a folder named like one") << "" << "" << "/mnt/https://x" << "" << settings;
    QTest::newRow("nothing") << "" << "" << "" << "" << settings;
}

// Checks the choice between folder and server for one row, using the machine's settings, the
// environment and the option.
void TestStartOptions::aServerIsNamedInTheSamePlaces() {
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, settings);
    QFETCH(QString, server);
    QFETCH(int, source);
    test::AppSettings place;
    if (!settings.isEmpty()) place.write(QSettings::SystemScope, settings.toStdString());
    // Set for every row, even to an empty string, so each row without an environment value also
    // shows that an empty variable does not hide the settings.
    qputenv("TRIGTEST_STORE", environment.toUtf8());
    StartOptions options;
    if (!option.isEmpty()) options.store = option;

    const std::optional<ServerChoice> chosen = chosenServer(options);
    // Cleared straight after the call, as the checks below may leave the function early.
    qunsetenv("TRIGTEST_STORE");

    // An empty optional stands for a folder or for nothing named at all; both appear as an empty
    // address in the table.
    QCOMPARE(QString::fromStdString(chosen ? chosen->uri : ""), server);
    if (!chosen) return;
    QCOMPARE(int(chosen->source), source);
    // Only a choice taken from the settings has a file to name, and it must be the machine-wide
    // one, the only file written here.
    if (chosen->source == StoreSource::Settings) QCOMPARE(chosen->settingsFile, place.name(QSettings::SystemScope));
}
