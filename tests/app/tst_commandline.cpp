// Runs the built program as a teacher or a scheduled job does: no display, no Qt platform.
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <filesystem>
#include <map>
#include <memory>

#include "common/utf8Path.h"
#include "lab/FolderLabStore.h"
#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "report/csv.h"
#include "store/RecordStore.h"
#include "store/attemptLog.h"
#include "support/TempDir.h"
#include "support/appSettings.h"
#include "support/folderSnapshot.h"
#include "support/smallClass.h"
#include "support/testService.h"
#include "support/testSystem.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// What one start of the program gave back. The code stays -1 when the program did not end
// normally, a value that no test expects, so a crash or a timeout fails the first check of the
// code.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A message as the program printed it; Windows' console lines end in CR LF.
QString messageText(const QByteArray& printed) {
    return QString::fromUtf8(printed).replace(consoleLineEnd(), "\n");
}

// The variants' table as the teacher's spreadsheet should get it: each variant's texts as the
// window shows them, in the project's CSV form, and its key as seven digits.
// Variants first to first + count - 1: the fixed five by default, generated ones by identity.
QByteArray variantTableBytes(int first = 1, int count = variantCount) {
    // The expected table is built from the same variant functions the program links, so this
    // checks the export's form and order, not the variants themselves. It opens with the UTF-8
    // byte order mark and a heading row of 26 names: the number, 24 texts and the key.
    std::string table =
        "\xEF\xBB\xBFВариант;Формула;Отрезок 2;2.1;2.2;2.3;Отрезок "
        "3;3.1;3.2;3.3;4.1;4.2;4.3;5.1;5.2;5.3;6.1;6.2;6.3;"
        "7.1;7.2;7.3;8.1;8.2;8.3;Ключ\r\n";
    for (int number = first; number < first + count; ++number) {
        const Variant texts = drawnVariant(number).texts;
        table += std::to_string(number);
        // Texts 2 to 25 fill the 24 columns between the number and the key. csvField does the
        // quoting a text may need, so the separators are added outside it.
        for (int textNo = 2; textNo <= 25; ++textNo) table += ";" + csvField(texts.field(textNo));
        table += ";";
        // The key has one digit for each question, starting with question 2, in the order of the
        // columns 2.1 to 8.3. The digits are joined without a separator and form a single cell.
        for (int question = 2; question <= questionCount; ++question)
            table += std::to_string(keyFor(number).optionFor(question));
        table += "\r\n";
    }
    return QByteArray::fromStdString(table);
}

}  // namespace

// Each test starts the built program as a separate process through run and judges it by its exit
// code, its two output streams and the files it leaves. A slot ending in _data supplies rows to
// the slot of the same name. Rows are written before any folder exists for them, so they use
// placeholders such as %S, which expand replaces when the row runs. Every row gets fresh folders
// from init, so no order between tests is needed.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exports_data();
    void exports();
    void exportLeavesTheStoreAsItWas();
    void theUnfinishedAttemptsAreExportedWhenAsked();
    void variantsNeedNoStore_data();
    void variantsNeedNoStore();
    void generatedVariantsAreExported_data();
    void generatedVariantsAreExported();
    void classesAreImportedAndEveryExportTakesOne();
    void aClassListWithUnknownLoginsChangesNothing();
    void theExportsWarnOfSkippedLogLines();
    void helpAndVersionNeedNoDisplay();
    void unknownOptionFails();
    void theTeachersExportsFromTheService_data();
    void theTeachersExportsFromTheService();
    void aServiceOfTheUsersOwnSettingsIsRefusedForTheTeacher();
    void aFolderIsMovedOntoTheServiceOnce();
    void aServerIsChecked_data();
    void aServerIsChecked();

private:
    QString expand(QString text) const;
    Run run(const QStringList& arguments, const QStringList& environment = {}) const;

    std::unique_ptr<TempDir> m_root;
    // Where the program started reads its settings: nobody's but the test's.
    std::unique_ptr<AppSettings> m_settings;
    // The class's store folder, written as %S in arguments and expected messages.
    std::filesystem::path m_store;
    // The folder that exports are written to, %O. It starts with one file in it, which the checks
    // for leftovers count on.
    std::filesystem::path m_out;
    // The user's data folder as the started program sees it, %D. It starts empty, and the tests
    // check that it stays so where no seat folder or default store may be made.
    std::filesystem::path m_data;
};

// QtTest calls this before each test function and again before each data row, so a table or lock
// file left by one row cannot change the next.
void TestCommandLine::init() {
    m_root = std::make_unique<TempDir>();
    m_store = m_root->path() / "class";
    m_out = m_root->path() / "out";
    m_data = m_root->path() / "data";
    for (const auto& dir : {m_store, m_out, m_data}) std::filesystem::create_directories(dir);
    m_settings = std::make_unique<AppSettings>();
    RecordStore store(m_store);
    writeSmallClass(store);
    // This file is the single entry of m_out at the start, so a count of 1 after a failed export
    // means nothing was added. It also serves as the file that a target path wrongly passes
    // through.
    writeBytes(m_out / "file.txt", "a file");
}

// QtTest calls this after a failed check too, so the temporary folders do not pile up when a test
// ends early.
void TestCommandLine::cleanup() {
    m_settings.reset();
    m_root.reset();
}

// Takes its text by value because replace changes the string in place. The placeholders stand for
// paths and addresses known only at run time, and the same expansion is applied to arguments and
// expected messages so that the two agree.
QString TestCommandLine::expand(QString text) const {
    // Without a test service %U, %C, %X and %P stay as they are; the tests that would pass them to
    // the program are skipped or leave that part out.
    if (TestService::available()) {
        text.replace("%U", QString::fromStdString(TestService::url()))
            .replace("%C", QString::fromStdString(TestService::ca()))
            .replace("%X", QString::fromStdString(TestService::otherCa()))
            .replace("%P", QString::fromStdString(TestService::teacherPassword()));
    }
    return text.replace("%S", QString::fromStdString(utf8Of(m_store)))
        .replace("%O", QString::fromStdString(utf8Of(m_out)))
        .replace("%D", QString::fromStdString(utf8Of(m_data)));
}

// Runs the program with its arguments expanded and waits for its end. The environment entries have
// the form NAME=value and are expanded as well.
Run TestCommandLine::run(const QStringList& arguments, const QStringList& environment) const {
    // Begins with the tester's environment, so that the program still finds what it needs to
    // start, and takes out what would change the outcome. A display or Qt platform would hide that
    // an export depends on one, and the TRIGTEST variables would name another store, certificate
    // or password.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TRIGTEST_STORE",
                             "TRIGTEST_STORE_CA", "TRIGTEST_TEACHER_PASSWORD"})
        env.remove(name);
    env.insert("XDG_DATA_HOME", QString::fromStdString(m_data.string()));
    m_settings->passTo(env);
    // Comes after the removal, so a row can set one of the removed variables on purpose. The name
    // is the part before the first equals sign and the value is everything after it, so a value
    // may itself contain equals signs.
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), expand(entry.section('=', 1)));

    QStringList expanded;
    for (const QString& argument : arguments) expanded << expand(argument);
    QProcess process;
    process.setProcessEnvironment(env);
    // The arguments go to the program as a list with no shell between, so blanks, quotes and
    // Cyrillic file names need no escaping.
    process.start(TRIGTEST_PROGRAM, expanded);
    Run result;
    // After sixty seconds, or after a crash, the untouched result is returned with code -1 and
    // empty output. A process still running is killed when QProcess is destroyed, so a hanging
    // program does not outlive the test.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return result;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Each row gives the arguments, the two other places a store can be named and everything the
// program must then print and write. In a failing row file and bytes stay empty, and exports
// checks instead that nothing was left behind.
void TestCommandLine::exports_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("labSettings");  // the store folder in the lab's trigtest.conf, or ""
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");  // "<csv>" for the table itself
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("file");  // the file written, or ""
    QTest::addColumn<QByteArray>("bytes");

    // The expected tables belong to the class that init writes: five results of three students,
    // the numbers seen in the messages below.
    const QByteArray results = QByteArray::fromStdString(smallClassResultsCsv);
    const QByteArray summary = QByteArray::fromStdString(smallClassSummaryCsv);
    const QStringList noEnv;

    QTest::newRow("results to a file") << QStringList{"--store", "%S", "--export-results", "%O/r.csv"}
                                       << noEnv << "" << 0 << "Записано результатов: 5 — %O/r.csv\n"
                                       << ""
                                       << "%O/r.csv" << results;
    QTest::newRow("summary to a file")
        << QStringList{"--export-summary", "%O/s.csv", "--store", "%S"} << noEnv << "" << 0
        << "Записано учеников: 3 (результатов: 5) — %O/s.csv\n"
        << ""
        << "%O/s.csv" << summary;
    // With a dash as the target the table takes standard output, so the message moves to standard
    // error. Otherwise it would end up inside the table when the output is redirected to a file.
    QTest::newRow("results to standard output")
        << QStringList{"--store", "%S", "--export-results", "-"} << noEnv << "" << 0 << "<csv>"
        << "Записано результатов: 5 — стандартный вывод\n"
        << "" << results;
    QTest::newRow("summary to standard output")
        << QStringList{"--store", "%S", "--export-summary", "-"} << noEnv << "" << 0 << "<csv>"
        << "Записано учеников: 3 (результатов: 5) — стандартный вывод\n"
        << "" << summary;
    QTest::newRow("store from the environment")
        << QStringList{"--export-results", "%O/r.csv"} << QStringList{"TRIGTEST_STORE=%S"} << "" << 0
        << "Записано результатов: 5 — %O/r.csv\n"
        << ""
        << "%O/r.csv" << results;
    QTest::newRow("store from the lab's settings") << QStringList{"--export-results", "%O/r.csv"} << noEnv
                                                   << "%S" << 0 << "Записано результатов: 5 — %O/r.csv\n"
                                                   << ""
                                                   << "%O/r.csv" << results;
    // The environment and the settings both name a folder that does not exist, so the row can
    // succeed only if the option wins over the two.
    QTest::newRow("option beats environment and settings")
        << QStringList{"--store", "%S", "--export-results", "%O/r.csv"}
        << QStringList{"TRIGTEST_STORE=%O/elsewhere"} << "%O/elsewhere" << 0
        << "Записано результатов: 5 — %O/r.csv\n"
        << ""
        << "%O/r.csv" << results;

    // A store from before the attempt log: every question row is there, with nothing counted.
    QByteArray items =
        "\xEF\xBB\xBFВариант;Вопрос;Попыток;Верно;Доля верных;Выбрали 1;Выбрали 2;Выбрали 3;Без "
        "ответа;Несколько;Индекс различения\r\n";
    // Six groups, the five variants and все for all of them together, with questions 2 to 8 in
    // each, make 42 rows. The fifth and the last cell are empty, not zero: with no attempts there
    // is neither a share of right answers nor a discrimination index.
    for (const QString variant : {"1", "2", "3", "4", "5", "все"}) {
        for (int question = 2; question <= 8; ++question)
            items += QString("%1;%2;0;0;;0;0;0;0;0;\r\n").arg(variant).arg(question).toUtf8();
    }
    // The test's statistics below, after an empty row: nothing to reckon them from.
    items +=
        "\r\nСтатистика теста;Значение\r\nПопыток;0\r\nСредний балл;\r\nМедиана балла;\r\n"
        "Стандартное отклонение балла;\r\nАльфа Кронбаха;;нет попыток\r\n";
    QTest::newRow("items to a file") << QStringList{"--store", "%S", "--export-items", "%O/i.csv"} << noEnv
                                     << "" << 0
                                     << "Записан анализ заданий по 0 попыткам с подробностями — %O/i.csv\n"
                                     << ""
                                     << "%O/i.csv" << items;
    // Results without details lie outside any period.
    const QByteArray resultsHeader = results.left(results.indexOf("\r\n") + 2);
    // Only the heading row is expected, cut from the full table up to and including its first CR
    // LF. An empty period is still a success: the file is written, the message counts 0 results
    // and the exit code is 0.
    QTest::newRow("results of a period")
        << QStringList{"--store", "%S", "--export-results", "%O/r.csv", "--from", "2000-01-01"} << noEnv << ""
        << 0 << "Записано результатов: 0 — %O/r.csv\n"
        << ""
        << "%O/r.csv" << resultsHeader;
    // A wrong argument is told with the program's name before it and the hint at --help after it,
    // while a failed write, as in the rows below, gets neither.
    QTest::newRow("a period that is no date")
        << QStringList{"--store", "%S", "--export-results", "%O/r.csv", "--to", "вчера"} << noEnv << "" << 1
        << ""
        << "trigtest: Неверная дата «вчера» в --to: нужна дата вида 2026-09-01 или 2026-09-01T08:30.\n"
           "Справка: trigtest --help\n"
        << "" << QByteArray();

    QTest::newRow("missing target folder")
        << QStringList{"--store", "%S", "--export-results", "%O/missing/r.csv"} << noEnv << "" << 1 << ""
        << "Не удалось записать файл «%O/missing/r.csv»: нет такого файла или папки.\n"
        << "" << QByteArray();
    // The folder is opened before anything is written, and is found to be a file.
    const char* const throughAFile = "путь к файлу проходит через файл, а не папку";
    QTest::newRow("target under a file")
        << QStringList{"--store", "%S", "--export-summary", "%O/file.txt/s.csv"} << noEnv << "" << 1 << ""
        << QString("Не удалось записать файл «%O/file.txt/s.csv»: %1.\n").arg(throughAFile) << ""
        << QByteArray();
    // A table is saved only as a regular file: a device would take it and keep nothing, and a
    // descriptor of the program names whatever it has open then, the store's lock file say.
    const QStringList notFiles = onWindows() ? QStringList{"COM1", "%O/aux.txt", "%O/nul.csv", "NUL"}
                                             : QStringList{"/dev/full", "/dev/null"};
    const char* const notAFile = onWindows() ? "это устройство, а не файл" : "это не обычный файл";
    // These paths exist only where the system offers such special files, so the rows are added
    // only there. Each one leads to something the program itself already has open, and the message
    // says so.
    if (hasSpecialFiles()) {
        // Which descriptor is what depends on the libraries loaded: with the windows left unloaded
        // the fourth is the store's lock file, refused as the store is, and the third is a file
        // the program has open.
        for (const QString& descriptor : QStringList{"/proc/self/fd/3", "/dev/fd/3", "/dev/stdout"}) {
            QTest::newRow(qPrintable("descriptor " + descriptor))
                << QStringList{"--store", "%S", "--export-results", descriptor} << noEnv << "" << 1 << ""
                << QString("Не удалось записать файл «%1»: это файл, открытый самой программой.\n")
                       .arg(descriptor)
                << "" << QByteArray();
        }
    }
    for (const QString& device : notFiles) {
        QTest::newRow(qPrintable("device " + device))
            << QStringList{"--store", "%S", "--export-results", device} << noEnv << "" << 1 << ""
            << QString("Не удалось записать файл «%1»: %2.\n").arg(device, notAFile) << "" << QByteArray();
    }
    // The backslashes are doubled for C++: the message names the folder as \\.\NUL or \\.\COM1,
    // not by the bare name given on the command line.
    if (onWindows()) {
        // A device named as the store folder is told as such, never as a bare system error number.
        for (const QString& device : QStringList{"NUL", "COM1"}) {
            QTest::newRow(qPrintable("store on device " + device))
                << QStringList{"--store", device, "--export-results", "%O/r.csv"} << noEnv << "" << 1 << ""
                << QString(
                       "Не удалось открыть папку с файлами программы «\\\\.\\%1» (задана параметром "
                       "--store): это устройство, а не папка.\n")
                       .arg(device)
                << "" << QByteArray();
        }
    }
    // Exporting must not create a missing store folder. The message also tells where the name came
    // from, here the --store option, since the environment or the settings could have named it
    // too.
    QTest::newRow("missing store folder")
        << QStringList{"--store", "%O/nostore", "--export-results", "%O/r.csv"} << noEnv << "" << 1 << ""
        << "Не удалось открыть папку с файлами программы «%O/nostore» (задана параметром --store): папка не "
           "существует.\n"
        << "" << QByteArray();
    if (!onWindows())  // there the default is the PC's shared folder, not one in the user's data
        QTest::newRow("default store never made")
            << QStringList{"--export-results", "%O/r.csv"} << noEnv << "" << 1 << ""
            << "Не удалось открыть папку с файлами программы «%D/trigtest» (папка по умолчанию): папка не "
               "существует.\n"
            << "" << QByteArray();
}

void TestCommandLine::exports() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, labSettings);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    // Where an administrator names the lab's folder for every user of the PC.
    if (!labSettings.isEmpty()) m_settings->write(QSettings::SystemScope, expand(labSettings).toStdString());

    const Run result = run(arguments, environment);

    // Standard error is compared before the exit code. QCOMPARE ends the test at the first
    // difference, so an unexpected failure shows the program's own message and not just a wrong
    // number.
    QCOMPARE(messageText(result.err), expand(err));
    QCOMPARE(result.code, code);
    // The table is compared byte for byte, with no line-end conversion, because its CR LF and byte
    // order mark are part of the format. Messages go through messageText instead, as the console
    // may change their line ends.
    if (out == "<csv>") {
        QCOMPARE(result.out, bytes);
    } else {
        QCOMPARE(messageText(result.out), expand(out));
    }
    if (!file.isEmpty())
        QCOMPARE(QByteArray::fromStdString(fileBytes(pathFromUtf8(expand(file).toStdString()))), bytes);
    // A failed export leaves no file behind and makes no folder.
    if (code != 0) {
        // The one entry is the file.txt that init put there.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(m_out), {}), 1);
        QVERIFY(std::filesystem::is_empty(m_data));
    }
}

// Compares the store folder before and after two exports, one to a file and one to standard
// output.
void TestCommandLine::exportLeavesTheStoreAsItWas() {
    auto before = folderSnapshot(m_store);
    QCOMPARE(run({"--store", "%S", "--export-summary", "%O/s.csv"}).code, 0);
    QCOMPARE(run({"--store", "%S", "--export-results", "-"}).code, 0);
    // Opening the store may add its empty lock file, the one change allowed. try_emplace adds it
    // to the expected picture and leaves the entry alone if the file was there already.
    before.try_emplace(RecordStore::lockFileName, "");
    QVERIFY(folderSnapshot(m_store) == before);
    // Nor is the seat's own folder made.
    QVERIFY(std::filesystem::is_empty(m_data));
}

void TestCommandLine::theUnfinishedAttemptsAreExportedWhenAsked() {
    {
        // Begun on a seat, its window closed unanswered.
        RecordStore store(m_store);
        // The inner block ends the seat and its store before the program starts, so the attempt is
        // truly left behind and nothing of it is still held open. The constant 0.1 keeps the
        // outcome the same in every run.
        FolderLabStore seat(
            store, [] { return 0.1f; }, HashCost::minimal());
        QVERIFY(seat.startAttempt("petrova").drawn);
    }
    // Without the option the unfinished attempt must not show at all: no extra column, no extra
    // row and no word in the message. Tables that teachers already use keep their form this way.
    const Run plain = run({"--store", "%S", "--export-results", "-"});
    QCOMPARE(plain.code, 0);
    QVERIFY(!plain.out.contains("Состояние"));
    QCOMPARE(messageText(plain.err), QString("Записано результатов: 5 — стандартный вывод\n"));

    const Run asked = run({"--store", "%S", "--export-results", "-", "--unfinished"});
    QCOMPARE(messageText(asked.err),
             QString("Записано результатов: 5, незавершённых попыток: 1 — стандартный вывод\n"));
    QCOMPARE(asked.code, 0);
    const QStringList lines = QString::fromUtf8(asked.out).split("\r\n", Qt::SkipEmptyParts);
    QVERIFY2(lines.value(0).contains(";Состояние"), qPrintable(lines.value(0)));
    // Seven lines: the heading, the five results and the one unfinished attempt.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.filter("не завершена").size(), 1);
    QVERIFY(lines.filter("не завершена").front().contains(";petrova;"));

    // The service's results carry its unfinished attempts the same way; its count is told.
    if (TestService::available()) {
        const Run service =
            run({"--store", "%U", "--store-ca", "%C", "--export-results", "-", "--unfinished"},
                {"TRIGTEST_TEACHER_PASSWORD=%P"});
        QCOMPARE(service.code, 0);
        // What the service holds is not fixed by this test, so its numbers cannot be written down
        // here. The pattern captures the count of unfinished attempts from the message, and that
        // count must equal the number of rows marked so in the table.
        const QRegularExpression told(
            "^Записано результатов: \\d+, незавершённых попыток: (\\d+) — стандартный вывод\n$");
        const QRegularExpressionMatch match = told.match(messageText(service.err));
        QVERIFY2(match.hasMatch(), qPrintable(messageText(service.err)));
        const QStringList rows = QString::fromUtf8(service.out).split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(rows.value(0).contains(";Состояние"));
        QCOMPARE(rows.filter(";не завершена").size(), match.captured(1).toInt());
    }

    // The option has a meaning for the results table alone. Together with another export it is
    // refused, not ignored, so nobody takes a summary for one that includes unfinished attempts.
    const Run elsewhere = run({"--store", "%S", "--export-summary", "-", "--unfinished"});
    QCOMPARE(elsewhere.code, 1);
    QCOMPARE(messageText(elsewhere.err),
             QString("trigtest: Параметр --unfinished действует только вместе с --export-results.\n"
                     "Справка: trigtest --help\n"));
}

// The variants come from the program itself, so these rows name a store that is missing, is a
// server or is not given, and the export must still work. Only the target file can make it fail.
void TestCommandLine::variantsNeedNoStore_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");   // "<csv>" for the table itself
    QTest::addColumn<QString>("err");   // "<part>" first: only that part of it
    QTest::addColumn<QString>("file");  // the file written, or ""

    const QStringList noEnv;
    const QString intoStore =
        "Не удалось записать файл «%1»: таблицу нельзя сохранить в папку с файлами программы, выберите "
        "другую "
        "папку.\n";
    QTest::newRow("to standard output") << QStringList{"--export-variants", "-"} << noEnv << 0 << "<csv>"
                                        << "Записано вариантов: 5 — стандартный вывод\n"
                                        << "";
    // No store anywhere: the default folder is neither needed nor made.
    QTest::newRow("to a file") << QStringList{"--export-variants", "%O/v.csv"} << noEnv << 0
                               << "Записано вариантов: 5 — %O/v.csv\n"
                               << ""
                               << "%O/v.csv";
    QTest::newRow("a store folder that is missing")
        << QStringList{"--store", "%O/nostore", "--export-variants", "%O/v.csv"} << noEnv << 0
        << "Записано вариантов: 5 — %O/v.csv\n"
        << ""
        << "%O/v.csv";
    // Nothing is asked of the service: no connection, no teacher's password.
    QTest::newRow("a server as the store")
        << QStringList{"--store", "https://127.0.0.1:9", "--export-variants", "-"} << noEnv << 0 << "<csv>"
        << "Записано вариантов: 5 — стандартный вывод\n"
        << "";
    // Although the store is not opened, its path still counts: a table must not land among the
    // program's own files. The next row shows that this holds for a folder named by the
    // environment too.
    QTest::newRow("into the store folder") << QStringList{"--store", "%S", "--export-variants", "%S/v.csv"}
                                           << noEnv << 1 << "" << intoStore.arg("%S/v.csv") << "";
    QTest::newRow("into the environment's store folder")
        << QStringList{"--export-variants", "%S/v.csv"} << QStringList{"TRIGTEST_STORE=%S"} << 1 << ""
        << intoStore.arg("%S/v.csv") << "";
    QTest::newRow("missing target folder")
        << QStringList{"--export-variants", "%O/missing/v.csv"} << noEnv << 1 << ""
        << "Не удалось записать файл «%O/missing/v.csv»: нет такого файла или папки.\n"
        << "";
    // Qt's own message, in Russian where its translation is installed.
    QTest::newRow("no file") << QStringList{"--export-variants"} << noEnv << 1 << ""
                             << "<part>--export-variants"
                             << "";
    // An empty name is a value, so Qt's parser accepts it and the program has to refuse it itself.
    // In the row above the value is missing altogether, and the parser complains.
    QTest::newRow("empty file") << QStringList{"--export-variants", ""} << noEnv << 1 << ""
                                << "trigtest: Не указан файл для таблицы.\nСправка: trigtest --help\n"
                                << "";
}

void TestCommandLine::variantsNeedNoStore() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, file);

    // Taken before the program runs, to show afterwards that the store folder did not gain even a
    // lock file.
    const auto before = folderSnapshot(m_store);
    const Run result = run(arguments, environment);

    // The middle of the message is Qt's and may be in another language, so only the option's name
    // is looked for in it. The prefix and the closing hint are the program's own and are compared
    // exactly; mid(6) drops the six characters of the marker.
    if (err.startsWith("<part>")) {
        const QString printed = messageText(result.err);
        QVERIFY2(printed.startsWith("trigtest: ") && printed.contains(err.mid(6)) &&
                     printed.endsWith("\nСправка: trigtest --help\n"),
                 qPrintable(printed));
    } else {
        QCOMPARE(messageText(result.err), expand(err));
    }
    QCOMPARE(result.code, code);
    if (out == "<csv>") {
        QCOMPARE(result.out, variantTableBytes());
    } else {
        QCOMPARE(messageText(result.out), expand(out));
    }
    if (!file.isEmpty())
        QCOMPARE(QByteArray::fromStdString(fileBytes(pathFromUtf8(expand(file).toStdString()))),
                 variantTableBytes());
    if (code != 0) QCOMPARE(std::distance(std::filesystem::directory_iterator(m_out), {}), 1);
    // No store is opened, so not even its lock file appears; no seat folder or default store is made.
    QVERIFY(folderSnapshot(m_store) == before);
    QVERIFY(std::filesystem::is_empty(m_data));
    // A missing store folder that was named in the arguments must not be created on the way.
    QVERIFY(!std::filesystem::exists(m_out / "nostore"));
}

// These rows choose generated variants by a first number and a count. The accepted numbers run
// from 100000 to 999999, and the rows try both ends of that range.
void TestCommandLine::generatedVariantsAreExported_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("first");  // of the table; 0 when nothing is written
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("err");

    QTest::newRow("from the first identity") << QStringList{"--export-variants", "-", "--count", "4"}
                                             << 100000 << 4 << "Записано вариантов: 4 — стандартный вывод\n";
    // The expected text is for standard error, which stays empty here because a table written to a
    // file leaves standard output free for the message. The row also uses the form with an equals
    // sign, where the others give the value as a separate argument.
    QTest::newRow("from an identity, to a file")
        << QStringList{"--export-variants", "%O/v.csv", "--count=3", "--first=987654"} << 987654 << 3 << "";
    // The upper end is included: first 999999 with count 1 is the last request that fits.
    QTest::newRow("the last one") << QStringList{"--export-variants", "-", "--first", "999999",
                                                 "--count",           "1"}
                                  << 999999 << 1 << "Записано вариантов: 1 — стандартный вывод\n";
    // Two variants from 999999 would need the number 1000000. The export is refused as a whole
    // instead of writing the one variant that is left.
    QTest::newRow("past the last")
        << QStringList{"--export-variants", "-", "--first", "999999", "--count", "2"} << 0 << 0
        << "trigtest: Вариантов с номера 999999 до последнего, 999999, всего 1, а в --count указано 2.\n"
           "Справка: trigtest --help\n";
    // Numbers 1 to 5 belong to the fixed variants, so asking for them by --first is an error and
    // does not fall back to the fixed table.
    QTest::newRow("a fixed number")
        << QStringList{"--export-variants", "-", "--first", "5", "--count", "1"} << 0 << 0
        << "trigtest: Неверный номер «5» в --first: номера вариантов, составленных "
           "программой, — от 100000 до 999999.\nСправка: trigtest --help\n";
    // The seat's setting is no export's.
    QTest::newRow("with the seat's setting")
        << QStringList{"--export-variants", "-", "--count", "1", "--variants", "generated"} << 0 << 0
        << "trigtest: Параметр --variants действует только при запуске теста, не вместе с "
           "--export-variants.\n"
           "Справка: trigtest --help\n";
    // Told on the terminal, with no display to start the test on.
    QTest::newRow("a wrong setting of the test")
        << QStringList{"--variants", "all"} << 0 << 0
        << "trigtest: Неверное значение «all» параметра --variants: нужно generated (программа составляет "
           "новый "
           "вариант для каждой попытки) или fixed (пять постоянных вариантов).\nСправка: trigtest --help\n";
}

void TestCommandLine::generatedVariantsAreExported() {
    QFETCH(QStringList, arguments);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QString, err);

    const Run result = run(arguments);
    QCOMPARE(messageText(result.err), err);
    // A first number of 0 is no valid identity, so the rows use it to mean that the program must
    // refuse. Such a row ends after checking that no part of a table was printed.
    QCOMPARE(result.code, first ? 0 : 1);
    if (!first) {
        QVERIFY(result.out.isEmpty());
        return;
    }
    const QByteArray table = variantTableBytes(first, count);
    // The second argument is the export's target in every row that succeeds, and it decides where
    // the table and the message are to be looked for.
    if (arguments.at(1) == "-") {
        QCOMPARE(result.out, table);
    } else {
        const QString file = expand(arguments.at(1));
        QCOMPARE(messageText(result.out), QString("Записано вариантов: %1 — %2\n").arg(count).arg(file));
        QCOMPARE(QByteArray::fromStdString(fileBytes(pathFromUtf8(file.toStdString()))), table);
    }
}

// A class list as a school's spreadsheet saves it: Windows-1251, a heading, CR LF.
void TestCommandLine::classesAreImportedAndEveryExportTakesOne() {
    writeBytes(m_out / pathFromUtf8("классы.csv"),
               "\xCB\xEE\xE3\xE8\xED;\xCA\xEB\xE0\xF1\xF1\r\n"  // Логин;Класс
               "ivanov;7\xC0\r\npetrova;7\xC1\r\n");            // 7А, 7Б
    // The file name is Cyrillic as well, so the import also shows that such a path passes through
    // the command line and comes back whole in the message.
    const Run imported = run({"--store", "%S", "--import-classes", "%O/классы.csv"});
    QCOMPARE(messageText(imported.err), QString());
    QCOMPARE(imported.code, 0);
    QCOMPARE(messageText(imported.out),
             expand("Распределено по классам учеников: 2 (7А — 1, 7Б — 1) — из файла "
                    "«%O/классы.csv».\n"));

    const Run summary = run({"--store", "%S", "--export-summary", "-", "--class", "7А"});
    QCOMPARE(summary.code, 0);
    // Only ivanov is in 7А, so one of the three students remains, now with the class column
    // filled. The last mean is written as 4,3, with a decimal comma, which is why the cells are
    // separated by semicolons.
    QCOMPARE(summary.out,
             QByteArray("\xEF\xBB\xBFЛогин;Фамилия;Имя;Класс;Попыток;Начато;Последняя;Лучшая;Средняя;"
                        "Последняя попытка;Замечание\r\nivanov;Иванов;Иван;7А;3;3;5;5;4,3;;\r\n"));
    QCOMPARE(messageText(summary.err),
             QString("Записано учеников: 1 (результатов: 3) — стандартный вывод\n"));

    // The results from before the attempt log have no day: petrova is listed with none.
    const Run journal = run({"--store", "%S", "--export-journal", "%O/j.csv", "--class", "7Б"});
    QCOMPARE(messageText(journal.err), QString());
    QCOMPARE(journal.code, 0);
    QCOMPARE(messageText(journal.out), expand("Записан журнал: учеников 1 (результатов: 1) — %O/j.csv\n"));
    // The first name is Анна "Аня" with quotation marks of its own. In CSV the whole cell is then
    // quoted and each inner mark doubled. The row shows 0 attempts although the message counts one
    // result, because that result has no day to be listed under.
    QCOMPARE(QByteArray::fromStdString(fileBytes(m_out / "j.csv")),
             QByteArray("\xEF\xBB\xBFКласс;Фамилия;Имя;Логин;Попыток;Средняя;Последняя;Замечание\r\n"
                        "7Б;Петрова;\"Анна \"\"Аня\"\"\";petrova;0;;;\r\n"));

    // The message lists the classes that do exist, so a mistyped name can be put right at once.
    // The file must not be made, since an empty table could be taken for a class without results.
    const Run unknown = run({"--store", "%S", "--export-results", "%O/r.csv", "--class", "10В"});
    QCOMPARE(unknown.code, 1);
    QCOMPARE(messageText(unknown.err), QString("Класса «10В» нет. Есть классы: 7А, 7Б.\n"));
    QVERIFY(!std::filesystem::exists(m_out / "r.csv"));

    // Choosing a class does nothing by itself, so without an export the option is refused and does
    // not start the test.
    const Run alone = run({"--store", "%S", "--class", "7А"});
    QCOMPARE(alone.code, 1);
    QVERIFY(messageText(alone.err).contains("--class действует только вместе с --export-results"));
}

void TestCommandLine::aClassListWithUnknownLoginsChangesNothing() {
    // This list is UTF-8 with a byte order mark, bare LF line ends and no heading, unlike the
    // Windows-1251 list of the test above. ivanov does exist, but one unknown login is enough to
    // refuse the whole list, so he must not get a class either.
    writeBytes(m_out / "list.csv", "\xEF\xBB\xBFivanov;7А\nsidorov;7А\nkuznetsov;7Б\n");
    // The store as an export leaves it, with its lock file.
    QCOMPARE(run({"--store", "%S", "--export-summary", "%O/s.csv"}).code, 0);
    // Taken after an export has run, so the lock file is already part of the picture and the
    // folder can be compared exactly, with no exception made for it.
    const auto before = folderSnapshot(m_store);
    const Run refused = run({"--store", "%S", "--import-classes", "%O/list.csv"});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.out.isEmpty());
    // sidorov has results but no account any more.
    QCOMPARE(messageText(refused.err),
             QString("Нет учеников с логинами «sidorov», «kuznetsov». Классы не изменены.\n"));
    QCOMPARE(folderSnapshot(m_store), before);

    // A row with a third, filled cell is not a login and a class. The import stops there and
    // leaves the store as it was.
    writeBytes(m_out / "bad.csv", "ivanov;7А;лишнее;\n");
    const Run bad = run({"--store", "%S", "--import-classes", "%O/bad.csv"});
    QCOMPARE(bad.code, 1);
    QVERIFY2(messageText(bad.err).endsWith("Классы не изменены.\n"), qPrintable(messageText(bad.err)));
    QCOMPARE(folderSnapshot(m_store), before);

    // The message ends by saying that the classes are unchanged, as it does for the other
    // refusals, so the teacher need not check the store.
    const Run missing = run({"--store", "%S", "--import-classes", "%O/none.csv"});
    QCOMPARE(missing.code, 1);
    QCOMPARE(messageText(missing.err),
             expand("Не удалось открыть файл «%O/none.csv» со списком классов. Классы не изменены.\n"));
}

// As the window's status line says it: a damaged line of the attempt log is skipped and told.
void TestCommandLine::theExportsWarnOfSkippedLogLines() {
    writeBytes(m_store / attemptLogFile, attemptLogHeader() + "\r\n2;повреждена\r\n");
    const Run result = run({"--store", "%S", "--export-results", "%O/r.csv"});
    // Skipped lines are a warning and no failure: all five results are still exported and the exit
    // code is 0, so a scheduled job goes on. The warning goes to standard error, apart from the
    // usual message.
    QCOMPARE(result.code, 0);
    QCOMPARE(messageText(result.err),
             QString("Внимание: в журнале попыток пропущено строк: 1 (повреждены или не подходят ни к одному "
                     "результату); у этих попыток в таблице нет подробностей.\n"));
    QCOMPARE(messageText(result.out), expand("Записано результатов: 5 — %O/r.csv\n"));

    // And a class file's login left without its class, the same way.
    writeBytes(m_store / "klassy.erm", "ivanov\r\n7\xC0\r\npetrova\r\n");
    // The class file holds a login and its class on alternate lines. ivanov has his, while petrova
    // is the last line with nothing after it, which makes one skipped line. ivanov's class must
    // still count, so the export for 7А finds him with his three results.
    const Run classes = run({"--store", "%S", "--export-summary", "%O/s.csv", "--class", "7А"});
    QCOMPARE(classes.code, 0);
    // Only the end is compared, because the damaged attempt log from the first half of the test is
    // still there and may be warned of first.
    QVERIFY2(messageText(classes.err)
                 .endsWith("Внимание: в файле классов пропущено строк: 1 (повреждены); эти ученики "
                           "— без класса.\n"),
             qPrintable(messageText(classes.err)));
    QCOMPARE(messageText(classes.out), expand("Записано учеников: 1 (результатов: 3) — %O/s.csv\n"));
}

// Help and version must be answered before anything that needs a display or a store. run has
// removed the display variables, so a program that opened its windows first would fail here.
void TestCommandLine::helpAndVersionNeedNoDisplay() {
    const Run help = run({"--help"});
    QCOMPARE(help.code, 0);
    const QString text = QString::fromUtf8(help.out);
    // Not the whole text but the options with their Russian value names are looked for, so the
    // explanations can be reworded without breaking the test, while a missing or renamed option is
    // noticed.
    for (const char* expected : {"--store <папка>",         "--export-results <файл>",
                                 "--export-summary <файл>", "--export-results-dialog",
                                 "--export-summary-dialog", "Параметры:",
                                 "Записать все результаты", "--store-ca <файл>",
                                 "--import-store <папка>",  "--server <адрес>",
                                 "--check-server <адрес>",  "--export-variants <файл>",
                                 "--count <число>",         "--first <номер>",
                                 "--variants <вид>",        "--unfinished",
                                 "--export-journal <файл>", "--class <класс>",
                                 "--import-classes <файл>", "статистику теста"})
        QVERIFY2(text.contains(expected), expected);

    const Run version = run({"--version"});
    QCOMPARE(version.code, 0);
    QVERIFY(version.out.startsWith("trigtest "));
}

// The option is --export-results without its last letter. It must be refused as unknown, not taken
// as an abbreviation, and the message has to name what was typed.
void TestCommandLine::unknownOptionFails() {
    const Run result = run({"--export-result", "%O/r.csv"});
    QCOMPARE(result.code, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY(messageText(result.err).contains("«export-result»"));
}

void TestCommandLine::theTeachersExportsFromTheService_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");  // in standard error

    // The only row that succeeds: the environment may carry the password, while the address and
    // the certificate are given as options.
    QTest::newRow("the password from the environment")
        << QStringList{"TRIGTEST_TEACHER_PASSWORD=%P"} << 0 << "Записано учеников: ";
    // Standard input is no terminal here: nothing is asked, and the way to give it is told.
    QTest::newRow("no password and no terminal")
        << QStringList{} << 1 << "Программа запущена не из терминала, поэтому пароль не спрошен";
    QTest::newRow("a wrong password")
        << QStringList{"TRIGTEST_TEACHER_PASSWORD=not-the-teachers"} << 1
        << "не принял пароль учителя из переменной окружения TRIGTEST_TEACHER_PASSWORD";
    // Whoever shares the PC's account may set the environment: for the teacher it names neither
    // the service nor its certificate, and nothing is sent.
    QTest::newRow("the CA from the environment")
        << QStringList{"TRIGTEST_TEACHER_PASSWORD=%P", "TRIGTEST_STORE_CA=%X"} << 1
        << "задан только переменной окружения TRIGTEST_STORE_CA";
    // The full stop belongs to the expected words. Without it TRIGTEST_STORE would also match a
    // message about TRIGTEST_STORE_CA, and the row could pass for the wrong reason.
    QTest::newRow("the service from the environment")
        << QStringList{"TRIGTEST_TEACHER_PASSWORD=%P", "TRIGTEST_STORE=%U"} << 1
        << "задан только переменной окружения TRIGTEST_STORE.";
}

void TestCommandLine::theTeachersExportsFromTheService() {
    if (!TestService::available()) QSKIP("no test service: run through ctest, which starts one");
    QFETCH(QStringList, environment);
    QFETCH(int, code);
    QFETCH(QString, words);
    // The option's CA goes before the environment's: without it the environment's is the one.
    QStringList arguments{"--export-summary", "-"};
    // An option is added only when the row does not set its variable, because an option would win
    // over the environment and the refusal would not be seen. The equals sign in the search keeps
    // TRIGTEST_STORE_CA from being taken for TRIGTEST_STORE.
    if (!environment.join(' ').contains("TRIGTEST_STORE="))
        arguments << "--store"
                  << "%U";
    if (!environment.join(' ').contains("TRIGTEST_STORE_CA"))
        arguments << "--store-ca"
                  << "%C";
    const Run result = run(arguments, environment);
    QCOMPARE(result.code, code);
    QVERIFY2(messageText(result.err).contains(words), qPrintable(messageText(result.err)));
    // fromUtf8 drops the byte order mark at the start of the table, so the text begins with the
    // first heading.
    if (code == 0) QVERIFY(QString::fromUtf8(result.out).startsWith("Логин"));
    // Standard error often ends up in the log of a scheduled job, so the password must not be
    // repeated there, whether it was accepted or not.
    QVERIFY(!messageText(result.err).contains(QString::fromStdString(TestService::teacherPassword())));
}

void TestCommandLine::aServiceOfTheUsersOwnSettingsIsRefusedForTheTeacher() {
    // A student sharing the PC's account points the user's settings at a server of their own.
    m_settings->write(QSettings::UserScope, "https://127.0.0.1:9");
    // The password is given, so a missing one cannot be the reason for the refusal. The address
    // comes from the user's own settings alone, and that is what must stop the program before the
    // password is used.
    const Run result = run({"--export-summary", "-"}, {"TRIGTEST_TEACHER_PASSWORD=secret-of-the-teacher"});
    QCOMPARE(result.code, 1);
    const QString err = messageText(result.err);
    QVERIFY2(err.contains("задан только в файле настроек пользователя"), qPrintable(err));
    // The message has to name the settings file itself, so that the teacher knows where the
    // address came from.
    QVERIFY(err.contains(QString::fromStdString(m_settings->name(QSettings::UserScope))));
    QVERIFY(result.out.isEmpty());
}

void TestCommandLine::aFolderIsMovedOntoTheServiceOnce() {
    if (!TestService::available()) QSKIP("no test service: run through ctest, which starts one");
    const QStringList arguments{"--import-store", "%S", "--server", "%U", "--store-ca", "%C"};
    const QStringList password{"TRIGTEST_TEACHER_PASSWORD=%P"};
    // The same command runs twice. The first run must move at least one result, hence the digit 1
    // to 9 in the pattern, while the number of accounts is left open because the service may hold
    // some of the logins already.
    const Run first = run(arguments, password);
    QCOMPARE(first.code, 0);
    const QString moved = messageText(first.out);
    QVERIFY2(moved.contains(
                 QRegularExpression("Перенесено на сервер школы: учётных записей \\d+, результатов [1-9]")),
             qPrintable(moved + messageText(first.err)));
    QVERIFY(moved.contains("Подготовлено и перенесено: "));

    // Repeating the move is a success that adds nothing: 0 accounts and 0 results. The results
    // moved earlier are recognised and reported as not moved a second time, so an interrupted or
    // doubtful move can simply be run again.
    const Run second = run(arguments, password);
    QCOMPARE(second.code, 0);
    const QString again = messageText(second.out);
    QVERIFY2(again.contains("учётных записей 0, результатов 0"), qPrintable(again));
    QVERIFY(again.contains("Результаты, перенесённые из этой папки раньше, не перенесены второй раз: "));

    // Without the password variable, and with no terminal to ask on, the move must be refused.
    const Run refused = run(arguments);
    QCOMPARE(refused.code, 1);
    QVERIFY(messageText(refused.err).contains("нужен пароль учителя"));
}

// The words are looked for in standard output, even in the failing rows: the check prints its
// findings there as its result, and the exit code tells whether the server is ready.
void TestCommandLine::aServerIsChecked_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");  // in standard output

    QTest::newRow("the test service")
        << QStringList{"--check-server", "%U", "--store-ca", "%C"} << 0 << "Сервер школы готов к работе.";
    // The same server with a certificate authority that did not sign its certificate must fail at
    // that step.
    QTest::newRow("another root") << QStringList{"--check-server", "%U", "--store-ca", "%X"} << 1
                                  << "сертификат сервера школы не подтверждён";
    // An address with plain http is refused for its form alone, so the row needs no server behind
    // it.
    QTest::newRow("plain HTTP") << QStringList{"--check-server", "http://localhost:1"} << 1
                                << "Адрес сервера школы не годится: адрес с http://";
    // The ending .invalid is reserved and never resolves, so this row fails in the same way on any
    // network.
    QTest::newRow("an unknown name") << QStringList{"--check-server", "https://no-such-host.invalid"} << 1
                                     << "в сети не найдено";
}

void TestCommandLine::aServerIsChecked() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, words);
    // Only the rows that use the test service are skipped without it; the wrong addresses are
    // checked in every run.
    if (arguments.join(' ').contains("%U") && !TestService::available())
        QSKIP("no test service: run through ctest, which starts one");
    const Run result = run(arguments);
    QCOMPARE(result.code, code);
    const QString out = messageText(result.out);
    QVERIFY2(out.contains(words), qPrintable(out + messageText(result.err)));
    // A ready server must have passed each step, so all of the findings are looked for and not
    // just the closing sentence. A failing row stops at some step, and only its own words are
    // checked.
    if (code == 0) {
        for (const char* step :
             {"записан верно", "найдено в сети", "подтверждены", "Версия протокола службы: 1",
              "Часы сервера школы и этого компьютера расходятся на", "Версия программы на сервере"})
            QVERIFY2(out.contains(step), step);
    }
}

// Makes a main with a QCoreApplication, so the test itself needs no display either. The .moc file
// has to be included below because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
