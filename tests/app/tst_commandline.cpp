// Runs the built program as a teacher or a scheduled job does: no display, no Qt platform.
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <filesystem>
#include <map>
#include <memory>

#include "common/utf8Path.h"
#include "store/RecordStore.h"
#include "support/TempDir.h"
#include "support/smallClass.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[utf8Of(entry.path().filename())] = fileBytes(entry.path());
    return files;
}

// A message as the program printed it; Windows' console lines end in CR LF.
QString messageText(const QByteArray& printed) {
    QString text = QString::fromUtf8(printed);
#ifdef _WIN32
    text.replace("\r\n", "\n");
#endif
    return text;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exports_data();
    void exports();
    void exportLeavesTheStoreAsItWas();
    void helpAndVersionNeedNoDisplay();
    void unknownOptionFails();

private:
    QString expand(QString text) const;
    Run run(const QStringList& arguments, const QStringList& environment = {}) const;

    std::unique_ptr<TempDir> m_root;
    std::filesystem::path m_store;
    std::filesystem::path m_out;
    std::filesystem::path m_data;
    std::filesystem::path m_systemConfig;
};

void TestCommandLine::init() {
    m_root = std::make_unique<TempDir>();
    m_store = m_root->path() / "class";
    m_out = m_root->path() / "out";
    m_data = m_root->path() / "data";
    m_systemConfig = m_root->path() / "xdg";
    for (const auto& dir : {m_store, m_out, m_data, m_systemConfig}) std::filesystem::create_directories(dir);
    RecordStore store(m_store);
    writeSmallClass(store);
    writeBytes(m_out / "file.txt", "a file");
}

void TestCommandLine::cleanup() { m_root.reset(); }

QString TestCommandLine::expand(QString text) const {
    return text.replace("%S", QString::fromStdString(utf8Of(m_store)))
        .replace("%O", QString::fromStdString(utf8Of(m_out)))
        .replace("%D", QString::fromStdString(utf8Of(m_data)));
}

Run TestCommandLine::run(const QStringList& arguments, const QStringList& environment) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TRIGTEST_STORE"})
        env.remove(name);
    env.insert("XDG_DATA_HOME", QString::fromStdString(m_data.string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((m_root->path() / "config").string()));
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString(m_systemConfig.string()));
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), expand(entry.section('=', 1)));

    QStringList expanded;
    for (const QString& argument : arguments) expanded << expand(argument);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(TRIGTEST_PROGRAM, expanded);
    Run result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return result;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void TestCommandLine::exports_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("labSettings");  // the store folder in the lab's trigtest.conf, or ""
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");  // "<csv>" for the table itself
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("file");  // the file written, or ""
    QTest::addColumn<QByteArray>("bytes");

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
    QTest::newRow("option beats environment and settings")
        << QStringList{"--store", "%S", "--export-results", "%O/r.csv"}
        << QStringList{"TRIGTEST_STORE=%O/elsewhere"} << "%O/elsewhere" << 0
        << "Записано результатов: 5 — %O/r.csv\n"
        << ""
        << "%O/r.csv" << results;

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
#ifdef _WIN32
    const QStringList notFiles{"COM1", "%O/aux.txt", "%O/nul.csv", "NUL"};
    const char* const notAFile = "это устройство, а не файл";
#else
    const QStringList notFiles{"/dev/full", "/dev/null"};
    const char* const notAFile = "это не обычный файл";
    for (const QString& descriptor : QStringList{"/proc/self/fd/4", "/dev/fd/3", "/dev/stdout"}) {
        QTest::newRow(qPrintable("descriptor " + descriptor))
            << QStringList{"--store", "%S", "--export-results", descriptor} << noEnv << "" << 1 << ""
            << QString("Не удалось записать файл «%1»: это файл, открытый самой программой.\n")
                   .arg(descriptor)
            << "" << QByteArray();
    }
#endif
    for (const QString& device : notFiles) {
        QTest::newRow(qPrintable("device " + device))
            << QStringList{"--store", "%S", "--export-results", device} << noEnv << "" << 1 << ""
            << QString("Не удалось записать файл «%1»: %2.\n").arg(device, notAFile) << "" << QByteArray();
    }
#ifdef _WIN32
    // A device named as the store folder is told as such, never as a bare system error number.
    for (const QString& device : QStringList{"NUL", "COM1"}) {
        QTest::newRow(qPrintable("store on device " + device))
            << QStringList{"--store", device, "--export-results", "%O/r.csv"} << noEnv << "" << 1 << ""
            << QString(
                   "Не удалось открыть папку с файлами программы «\\\\.\\%1» (задана параметром --store): "
                   "это "
                   "устройство, а не папка.\n")
                   .arg(device)
            << "" << QByteArray();
    }
#endif
    QTest::newRow("missing store folder")
        << QStringList{"--store", "%O/nostore", "--export-results", "%O/r.csv"} << noEnv << "" << 1 << ""
        << "Не удалось открыть папку с файлами программы «%O/nostore» (задана параметром --store): папка не "
           "существует.\n"
        << "" << QByteArray();
#ifndef _WIN32  // on Windows the default is the PC's shared folder, not one in the user's data
    QTest::newRow("default store never made")
        << QStringList{"--export-results", "%O/r.csv"} << noEnv << "" << 1 << ""
        << "Не удалось открыть папку с файлами программы «%D/trigtest» (папка по умолчанию): папка не "
           "существует.\n"
        << "" << QByteArray();
#endif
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

#ifdef _WIN32
    // The machine's registry key, where an administrator names the lab's folder.
    QSettings lab(QSettings::NativeFormat, QSettings::SystemScope, "trigtest", "trigtest");
    lab.remove("store");
    if (!labSettings.isEmpty()) lab.setValue("store/folder", expand(labSettings));
    lab.sync();
#else
    if (!labSettings.isEmpty()) {
        std::filesystem::create_directories(m_systemConfig / "trigtest");
        writeBytes(m_systemConfig / "trigtest" / "trigtest.conf",
                   "[store]\nfolder=" + expand(labSettings).toStdString() + "\n");
    }
#endif

    const Run result = run(arguments, environment);
#ifdef _WIN32
    lab.remove("store");
#endif

    QCOMPARE(messageText(result.err), expand(err));
    QCOMPARE(result.code, code);
    if (out == "<csv>") {
        QCOMPARE(result.out, bytes);
    } else {
        QCOMPARE(messageText(result.out), expand(out));
    }
    if (!file.isEmpty())
        QCOMPARE(QByteArray::fromStdString(fileBytes(pathFromUtf8(expand(file).toStdString()))), bytes);
    // A failed export leaves no file behind and makes no folder.
    if (code != 0) {
        QCOMPARE(std::distance(std::filesystem::directory_iterator(m_out), {}), 1);
        QVERIFY(std::filesystem::is_empty(m_data));
    }
}

void TestCommandLine::exportLeavesTheStoreAsItWas() {
    auto before = folderSnapshot(m_store);
    QCOMPARE(run({"--store", "%S", "--export-summary", "%O/s.csv"}).code, 0);
    QCOMPARE(run({"--store", "%S", "--export-results", "-"}).code, 0);
    before.try_emplace(RecordStore::lockFileName, "");
    QVERIFY(folderSnapshot(m_store) == before);
    // Nor is the seat's own folder made.
    QVERIFY(std::filesystem::is_empty(m_data));
}

void TestCommandLine::helpAndVersionNeedNoDisplay() {
    const Run help = run({"--help"});
    QCOMPARE(help.code, 0);
    const QString text = QString::fromUtf8(help.out);
    for (const char* expected :
         {"--store <папка>", "--export-results <файл>", "--export-summary <файл>", "--export-results-dialog",
          "--export-summary-dialog", "Параметры:", "Записать все результаты"})
        QVERIFY2(text.contains(expected), expected);

    const Run version = run({"--version"});
    QCOMPARE(version.code, 0);
    QVERIFY(version.out.startsWith("trigtest "));
}

void TestCommandLine::unknownOptionFails() {
    const Run result = run({"--export-result", "%O/r.csv"});
    QCOMPARE(result.code, 1);
    QVERIFY(result.out.isEmpty());
    QVERIFY(messageText(result.err).contains("«export-result»"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
