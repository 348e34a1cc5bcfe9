/*
 * Exercises everything between launching the program and having a store to work with: claiming the
 * PC's one seat through a lock file, opening the store folder, settling where the variants come
 * from, and loading Qt's Russian texts. A claim or an opening hands back a resource and an
 * optional refusal, and the tests look at both halves. init and cleanup surround each test with a
 * fresh XDG_DATA_HOME, so on POSIX the default folders land in a temporary place instead of the
 * home of whoever runs the tests. Expectations that differ by platform branch on onWindows and
 * filesHaveModes.
 */
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/applicationSetup.h"
#include "app/seatLock.h"
#include "app/storeChoice.h"
#include "app/storeFactory.h"
#include "common/utf8Path.h"
#include "store/StoreError.h"
#include "store/storeDirectory.h"
#include "store/storeLocation.h"
#include "support/TempDir.h"
#include "support/appSettings.h"
#include "support/testSystem.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// Compared as a whole, title included, so rewording the program's message means changing it here
// too.
const Notice alreadyRunning{"Программа уже запущена на этом компьютере.", "Ошибка запуска"};

// fromStdString reads UTF-8, which is why the path goes through utf8Of and not through
// path::string(), whose encoding depends on the platform.
QString lockPathIn(const TempDir& dir) { return QString::fromStdString(utf8Of(dir.path() / "seat.lock")); }

// Counts direct entries only, without going into subfolders; the empty braces become the end
// iterator. A folder that does not exist makes the iterator throw.
std::size_t entriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

}  // namespace

// QtTest runs the private slots as tests in the order they are declared. init and cleanup are
// names it knows and calls around each test and each data row, and a slot ending in _data fills
// the table for the test of the same name.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstCopyTakesTheSeat();
    void secondCopyOnTheSeatIsRefused();
    void lockOfADeadCopyIsTakenOver();
    void everyKilledCopyLeavesTheSeatFree();
    void seatIsFreeAgainWhenTheCopyEnds();
    void noLockFileMeansNoCheck();

    void defaultStoreKeepsTheLoginInIt();
    void defaultStoreIsSharedOnWindows();
    void labFolderSharesRecordsButNotTheLogin();
    void pcsSharingOneHomeKeepTheirOwnLogin();
    void seatFolderIsOneStepOfThePath_data();
    void seatFolderIsOneStepOfThePath();
    void seatFolderInTheWayIsRefused();
    void unusableLabFolderIsRefusedAndNamed_data();
    void unusableLabFolderIsRefusedAndNamed();

    void theSeatDrawsWhatTheLabChose_data();
    void theSeatDrawsWhatTheLabChose();

    void qtSpeaksRussian();

private:
    // Held by pointer so that init can put a new folder in place for each test and cleanup can end
    // it.
    std::unique_ptr<TempDir> m_dataHome;
};

void TestStartup::init() {
    m_dataHome = std::make_unique<TempDir>();
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(utf8Of(m_dataHome->path())));
}

void TestStartup::cleanup() {
    // The variable goes first, so it does not outlive the object that owns the folder it names.
    // QtTest calls cleanup after a failed test too, because QVERIFY only returns from the test
    // function.
    qunsetenv("XDG_DATA_HOME");
    m_dataHome.reset();
}

void TestStartup::firstCopyTakesTheSeat() {
    TempDir runtime;
    // Declared after the folder, so the lock is destroyed, and the seat given up, before the
    // folder object ends.
    const SeatClaim claim = claimSeat(lockPathIn(runtime));
    QVERIFY(!claim.refusal);
    QVERIFY(claim.lock && claim.lock->isLocked());
}

void TestStartup::secondCopyOnTheSeatIsRefused() {
    TempDir runtime;
    const SeatClaim first = claimSeat(lockPathIn(runtime));
    // Without a lock really held here, the refusal checked below would prove nothing.
    QVERIFY(first.lock && first.lock->isLocked());
    // The first copy has been running for a whole lesson: age alone makes no lock stale.
    // Windows keeps the held lock file from being touched at all; there only the holder's life counts.
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing. ec is not looked at, because
    // the second claim must be refused whether or not the time could be changed.
    std::filesystem::last_write_time(pathFromUtf8(lockPathIn(runtime).toStdString()),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2),
                                     ec);

    const SeatClaim second = claimSeat(lockPathIn(runtime));

    QCOMPARE(second.refusal, std::optional<Notice>(alreadyRunning));
    QVERIFY(!second.lock);
    // The refused claim must leave the holder's lock as it was.
    QVERIFY(first.lock->isLocked());
}

void TestStartup::lockOfADeadCopyIsTakenOver() {
    TempDir runtime;
    QProcess holder;
    // The holder has to be another process: a lock taken in this one would be given up in an
    // orderly way by its destructor, and no file would stay behind.
    holder.start(SEAT_HOLDER, {lockPathIn(runtime)});
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(diedAtOnce(holder.exitStatus() == QProcess::CrashExit, holder.exitCode()));
    // Shows that the holder got as far as making the file and did not tidy it up when it died.
    QVERIFY(QFileInfo::exists(lockPathIn(runtime)));
    // Whatever the dead copy's file says counts for nothing: the next copy may be given its
    // process id (wine hands the same one out again), so a live one is written in it here.
    QFile left(lockPathIn(runtime));
    QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
    left.write(QByteArray::number(QCoreApplication::applicationPid()) + "\ntrigtest\n");
    // Closed before the claim, so that the written bytes are on file and this test's own handle is
    // not what the claim runs into.
    left.close();

    const SeatClaim claim = claimSeat(lockPathIn(runtime));

    QVERIFY(!claim.refusal);
    QVERIFY(claim.lock && claim.lock->isLocked());
}

// A copy killed while it holds the seat, again and again, never keeps the next one out.
void TestStartup::everyKilledCopyLeavesTheSeatFree() {
    TempDir runtime;
    // From the second round on, the holder itself starts on whatever the killed one before it
    // left, so taking over is tried in the holder as well as in the last claim below.
    for (int copy = 0; copy < 3; ++copy) {
        QProcess holder;
        holder.start(SEAT_HOLDER, {lockPathIn(runtime)});
        QVERIFY(holder.waitForFinished(10000));
        // It took the seat, then died holding it.
        QVERIFY(diedAtOnce(holder.exitStatus() == QProcess::CrashExit, holder.exitCode()));
    }
    const SeatClaim claim = claimSeat(lockPathIn(runtime));
    QVERIFY(!claim.refusal);
    QVERIFY(claim.lock && claim.lock->isLocked());
}

void TestStartup::seatIsFreeAgainWhenTheCopyEnds() {
    TempDir runtime;
    // The result is dropped on purpose: the temporary claim ends at the semicolon and frees the
    // seat. Kept in a variable, it would hold the lock to the end of the test and the next check
    // would fail.
    claimSeat(lockPathIn(runtime));
    QVERIFY(!QFileInfo::exists(lockPathIn(runtime)));
    const SeatClaim again = claimSeat(lockPathIn(runtime));
    QVERIFY(!again.refusal && again.lock);
}

void TestStartup::noLockFileMeansNoCheck() {
    TempDir runtime;
    // The folder "missing" is not made, so no lock file can be created in it. A claim with neither
    // refusal nor lock is the third outcome: the program may start, but nothing keeps a second
    // copy out.
    const SeatClaim claim =
        claimSeat(QString::fromStdString(utf8Of(runtime.path() / "missing" / "seat.lock")));
    QVERIFY(!claim.refusal);
    QVERIFY(!claim.lock);
}

void TestStartup::defaultStoreKeepsTheLoginInIt() {
    if (onWindows())
        QSKIP("the default store of Windows is shared by the PC's users: defaultStoreIsSharedOnWindows");
    const StoreOpening opening = openStoreForWindows({defaultStoreLocation(), StoreSource::Default});
    const RecordStore* store = opening.store.get();
    QVERIFY(store);
    QVERIFY(!opening.refusal);
    const std::filesystem::path expected = m_dataHome->path() / "trigtest";
    QCOMPARE(store->directory(), expected);
    // Here the records and the login share one folder, unlike a lab folder, where seatDirectory
    // differs from directory.
    QCOMPARE(store->seatDirectory(), expected);
    // Octal 0700 lets only the owner list or enter the folder; 0600 below lets only the owner read
    // and write the file.
    QCOMPARE(fileMode(expected), 0700u);
    // The user's own store keeps its password hashes from the user's group, too.
    opening.store->appendValue("itog.erm", "ann");
    QCOMPARE(fileMode(expected / "itog.erm"), 0600u);
}

void TestStartup::defaultStoreIsSharedOnWindows() {
    if (!onWindows()) QSKIP("a Windows PC's users share its default store; here each has their own");
    const StoreOpening opening = openStoreForWindows({defaultStoreLocation(), StoreSource::Default}, "pc-07");
    QVERIFY(!opening.refusal);
    QVERIFY(opening.store);
    // No older installation left its files in C:\WINDOWS\ here, so the store is ProgramData's.
    const auto known = [](const char* name) {
        return pathFromUtf8(qEnvironmentVariable(name).toStdString());
    };
    QCOMPARE(opening.store->directory(), known("ProgramData") / "trigtest");
    QCOMPARE(opening.store->seatDirectory(), known("LOCALAPPDATA") / "trigtest" / "pc-07");
}

void TestStartup::labFolderSharesRecordsButNotTheLogin() {
    TempDir lab;
    // A share the whole class group writes to: its permissions are the administrator's.
    setFileMode(lab.path(), 02770);

    const StoreOpening opening = openStoreForWindows({lab.path(), StoreSource::Settings}, "pc-07");

    const RecordStore* store = opening.store.get();
    QVERIFY(store);
    QVERIFY(!opening.refusal);
    // The user's own folder on this PC: the data home on POSIX, local application data on Windows.
    const std::filesystem::path seat = defaultSeatDirectory() / "pc-07";
    QCOMPARE(store->directory(), lab.path());
    QCOMPARE(store->seatDirectory(), seat);
    // pathOf chooses the folder by file name: fam.erm goes to the seat's own folder, itog.erm to
    // the shared one.
    QCOMPARE(store->pathOf("fam.erm"), seat / "fam.erm");
    QCOMPARE(store->pathOf("itog.erm"), lab.path() / "itog.erm");
    if (!onWindows()) QCOMPARE(seat, m_dataHome->path() / "trigtest" / "pc-07");
    if (filesHaveModes()) {
        QCOMPARE(fileMode(seat), 0700u);
        QCOMPARE(fileMode(lab.path()), 02770u);
    }
    // Opening alone must write nothing to the share. This has to stand before appendValue, which
    // creates itog.erm there.
    QCOMPARE(entriesIn(lab.path()), std::size_t(0));
    if (filesHaveModes()) {
        // Every seat of the lab writes the records, as one group.
        opening.store->appendValue("itog.erm", "ann");
        QCOMPARE(fileMode(lab.path() / "itog.erm"), 0660u);
    }
}

void TestStartup::pcsSharingOneHomeKeepTheirOwnLogin() {
    TempDir lab;
    // All three openings share one data home and one lab folder, so the host name alone can tell
    // them apart: pc-01 and pc-02 get separate fam.erm paths, and pc-01 finds its own again the
    // second time.
    const StoreOpening first = openStoreForWindows({lab.path(), StoreSource::Settings}, "pc-01");
    const StoreOpening second = openStoreForWindows({lab.path(), StoreSource::Settings}, "pc-02");
    const StoreOpening firstAgain = openStoreForWindows({lab.path(), StoreSource::Settings}, "pc-01");
    QVERIFY(first.store && second.store && firstAgain.store);

    QCOMPARE(first.store->pathOf("itog.erm"), second.store->pathOf("itog.erm"));
    QVERIFY(first.store->pathOf("fam.erm") != second.store->pathOf("fam.erm"));
    QCOMPARE(firstAgain.store->pathOf("fam.erm"), first.store->pathOf("fam.erm"));
}

void TestStartup::seatFolderIsOneStepOfThePath_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "pc-07"
                           << "pc-07";
    QTest::newRow("with its domain") << "pc-07.school.lan"
                                     << "pc-07.school.lan";
    QTest::newRow("none known") << ""
                                << "_";
    QTest::newRow("parent") << ".."
                            << "_";
    QTest::newRow("dot") << "."
                         << "_";
    // Both kinds of slash become underscores, so "../a\b" turns into ".._a_b", where the two dots
    // merely begin a name and no longer lead to the parent folder. A name that is empty, "." or
    // ".." as a whole is replaced by a single underscore.
    QTest::newRow("separators") << "../a\\b"
                                << ".._a_b";
}

void TestStartup::seatFolderIsOneStepOfThePath() {
    QFETCH(QString, host);
    QFETCH(QString, folder);
    QCOMPARE(QString::fromStdString(seatFolderName(host)), folder);
}

void TestStartup::seatFolderInTheWayIsRefused() {
    TempDir lab;
    // On Windows the user's real local application data: the file is taken away again.
    const std::filesystem::path inTheWay = defaultSeatDirectory() / "pc-in-the-way";
    writeBytes(inTheWay, "x");

    const StoreOpening opening = openStoreForWindows({lab.path(), StoreSource::Settings}, "pc-in-the-way");
    // Removed before the checks, since a failing QVERIFY returns at once and would leave the file
    // behind.
    std::filesystem::remove(inTheWay);

    QVERIFY(!opening.store);
    QVERIFY(opening.refusal);
    QVERIFY(opening.refusal->text.find("pc-in-the-way") != std::string::npos);
}

void TestStartup::unusableLabFolderIsRefusedAndNamed_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "папка не существует";
    QTest::newRow("a file") << "file"
                            << "это не папка, а файл";
}

void TestStartup::unusableLabFolderIsRefusedAndNamed() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempDir parent;
    const std::filesystem::path folder = parent.path() / "lab";
    // For "missing" nothing is made, so the path leads nowhere.
    if (kind == "file") writeBytes(folder, "x");

    const StoreOpening opening = openStoreForWindows({folder, StoreSource::Option});

    QVERIFY(!opening.store);
    // The words in brackets tell the user where the folder was set; they belong to
    // StoreSource::Option, passed above.
    const Notice expected{"Не удалось открыть папку с файлами программы «" + utf8Of(folder) +
                              "» (задана параметром --store): " + reason.toStdString() + ".",
                          "Ошибка запуска"};
    QCOMPARE(opening.refusal, std::optional<Notice>(expected));
    // A missing folder is not created, and a file in its place is not removed.
    QCOMPARE(std::filesystem::exists(folder), kind == "file");
    // Refused before the seat's folder is made.
    QVERIFY(!std::filesystem::exists(m_dataHome->path() / "trigtest"));
}

// Rows show the order of precedence: the option beats the environment, which beats the machine's
// settings, and with none of them the variants are fixed. A wrong value is refused and not
// skipped: "yes" in the environment stops the start although the settings hold a valid
// "generated".
void TestStartup::theSeatDrawsWhatTheLabChose_data() {
    QTest::addColumn<QString>("store");        // "folder", or "service" for a school service's address
    QTest::addColumn<QString>("option");       // --variants, "" for none
    QTest::addColumn<QString>("environment");  // TRIGTEST_VARIANTS, "" for none
    QTest::addColumn<QString>("settings");     // [test] variants of the machine's settings, "" for none
    // What the seat's attempts draw: "fixed", "generated", "service" (whatever the service draws,
    // not asked here), or the refusal's text.
    QTest::addColumn<QString>("expected");

    QTest::newRow("as always") << "folder" << "" << "" << "" << "fixed";
    QTest::newRow("the lab's settings") << "folder" << "" << "" << "generated" << "generated";
    QTest::newRow("the environment") << "folder" << "" << "generated" << "fixed" << "generated";
    QTest::newRow("the option") << "folder" << "fixed" << "generated" << "generated" << "fixed";
    QTest::newRow("a wrong environment")
        << "folder" << "" << "yes" << "generated"
        << "Переменная окружения TRIGTEST_VARIANTS задаёт «yes»: нужно generated (программа составляет новый "
           "вариант для каждой попытки) или fixed (пять постоянных вариантов).";
    // The service decides by its own configuration: the seat's setting, even a wrong one, is not read.
    QTest::newRow("a service") << "service" << "" << "yes" << "всегда" << "service";
}

void TestStartup::theSeatDrawsWhatTheLabChose() {
    QFETCH(QString, store);
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    AppSettings place;
    if (!settings.isEmpty()) {
        place.write(QSettings::SystemScope, "");
        // Kept inside this block because QSettings writes its pending changes when destroyed; the
        // value is thus in place before openSeatStore reads it.
        QSettings file(QSettings::NativeFormat, QSettings::SystemScope, "trigtest", "trigtest");
        file.setValue("test/variants", settings);
    }
    TempDir lab;
    QStringList arguments{
        "trigtest", "--store",
        store == "folder" ? QString::fromStdString(utf8Of(lab.path())) : "https://127.0.0.1:9"};
    if (!option.isEmpty()) arguments << "--variants" << option;
    // An empty column leaves the variable unset, which is not the same as setting it to an empty
    // text.
    if (!environment.isEmpty()) qputenv("TRIGTEST_VARIANTS", environment.toUtf8());
    const SeatStoreOpening opening = openSeatStore(StartOptionsParser().parse(arguments));
    // Cleared before the first check, so that a failing row cannot pass its value on to the next
    // one.
    qunsetenv("TRIGTEST_VARIANTS");

    // Any other text in the column is the full wording of a refusal.
    if (expected != "fixed" && expected != "generated" && expected != "service") {
        QVERIFY(!opening.store);
        QCOMPARE(opening.refusal, std::optional<Notice>(Notice{expected.toStdString(), "Ошибка запуска"}));
        // Refused before the folder or the seat's own was touched.
        QCOMPARE(entriesIn(lab.path()), std::size_t(0));
        QVERIFY(!std::filesystem::exists(m_dataHome->path() / "trigtest"));
        return;
    }
    QVERIFY(opening.store);
    QVERIFY(!opening.refusal);
    if (expected == "service") {
        // A service store comes without local records. The row ends here, before startAttempt
        // would have to ask the service.
        QVERIFY(!opening.records);
        return;
    }
    // Several draws, because a single one could fall into the right range by luck. The ranges do
    // not meet: 3 can only be a fixed variant, 483920 only a generated one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const StartedAttempt started = opening.store->startAttempt("ann");
        QVERIFY(started.drawn);
        const int number = started.drawn->number;
        // A generated variant's identity has six digits.
        QVERIFY2(expected == "generated" ? number >= 100000 && number <= 999999
                                         : number >= 1 && number <= variantCount,
                 qPrintable(QString::number(number)));
    }
}

void TestStartup::qtSpeaksRussian() {
    QVERIFY(loadQtTranslation(*QCoreApplication::instance()));
    // translate gives back the source text when no translator knows it, so "Cancel" would come out
    // here if the Russian file were not installed.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
}

// Runs on a QCoreApplication, so the tests need no display; it is also the instance that
// qtSpeaksRussian hands to the loader.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
