#include <sys/stat.h>
#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/applicationSetup.h"
#include "app/seatLock.h"
#include "app/storeChoice.h"
#include "store/StoreError.h"
#include "store/storeDirectory.h"
#include "store/storeLocation.h"
#include "support/TempDir.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

const Notice alreadyRunning{"Программа уже запущена на этом компьютере.", "Ошибка запуска"};

QString lockPathIn(const TempDir& dir) { return QString::fromStdString((dir.path() / "seat.lock").string()); }

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::size_t entriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstCopyTakesTheSeat();
    void secondCopyOnTheSeatIsRefused();
    void lockOfADeadCopyIsTakenOver();
    void seatIsFreeAgainWhenTheCopyEnds();
    void noLockFileMeansNoCheck();

    void defaultStoreKeepsTheLoginInIt();
    void labFolderSharesRecordsButNotTheLogin();
    void unusableLabFolderIsRefusedAndNamed_data();
    void unusableLabFolderIsRefusedAndNamed();

    void qtSpeaksRussian();

private:
    std::unique_ptr<TempDir> m_dataHome;
};

void TestStartup::init() {
    m_dataHome = std::make_unique<TempDir>();
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_dataHome->path().string()));
}

void TestStartup::cleanup() {
    qunsetenv("XDG_DATA_HOME");
    m_dataHome.reset();
}

void TestStartup::firstCopyTakesTheSeat() {
    TempDir runtime;
    const SeatClaim claim = claimSeat(lockPathIn(runtime));
    QVERIFY(!claim.refusal);
    QVERIFY(claim.lock && claim.lock->isLocked());
}

void TestStartup::secondCopyOnTheSeatIsRefused() {
    TempDir runtime;
    QLockFile first(lockPathIn(runtime));
    QVERIFY(first.tryLock(0));
    // The first copy has been running for a whole lesson: age alone makes no lock stale.
    std::filesystem::last_write_time(lockPathIn(runtime).toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

    const SeatClaim second = claimSeat(lockPathIn(runtime));

    QCOMPARE(second.refusal, std::optional<Notice>(alreadyRunning));
    QVERIFY(!second.lock);
    QVERIFY(first.isLocked());
}

void TestStartup::lockOfADeadCopyIsTakenOver() {
    TempDir runtime;
    QProcess holder;
    holder.start(SEAT_HOLDER, {lockPathIn(runtime)});
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(lockPathIn(runtime)));

    const SeatClaim claim = claimSeat(lockPathIn(runtime));

    QVERIFY(!claim.refusal);
    QVERIFY(claim.lock && claim.lock->isLocked());
}

void TestStartup::seatIsFreeAgainWhenTheCopyEnds() {
    TempDir runtime;
    claimSeat(lockPathIn(runtime));
    QVERIFY(!QFileInfo::exists(lockPathIn(runtime)));
    const SeatClaim again = claimSeat(lockPathIn(runtime));
    QVERIFY(!again.refusal && again.lock);
}

void TestStartup::noLockFileMeansNoCheck() {
    TempDir runtime;
    const SeatClaim claim =
        claimSeat(QString::fromStdString((runtime.path() / "missing" / "seat.lock").string()));
    QVERIFY(!claim.refusal);
    QVERIFY(!claim.lock);
}

void TestStartup::defaultStoreKeepsTheLoginInIt() {
    const StoreOpening opening = openStoreForWindows({defaultStoreLocation(), StoreSource::Default});
    const RecordStore* store = opening.store.get();
    QVERIFY(store);
    QVERIFY(!opening.refusal);
    const std::filesystem::path expected = m_dataHome->path() / "trigtest";
    QCOMPARE(store->directory(), expected);
    QCOMPARE(store->seatDirectory(), expected);
    QCOMPARE(modeOf(expected), mode_t(0700));
}

void TestStartup::labFolderSharesRecordsButNotTheLogin() {
    TempDir lab;
    // A share the whole class group writes to: its permissions are the administrator's.
    ::chmod(lab.path().c_str(), 02770);

    const StoreOpening opening = openStoreForWindows({lab.path(), StoreSource::Settings});

    const RecordStore* store = opening.store.get();
    QVERIFY(store);
    QVERIFY(!opening.refusal);
    QCOMPARE(store->directory(), lab.path());
    QCOMPARE(store->seatDirectory(), m_dataHome->path() / "trigtest");
    QCOMPARE(store->pathOf("fam.erm"), m_dataHome->path() / "trigtest" / "fam.erm");
    QCOMPARE(store->pathOf("itog.erm"), lab.path() / "itog.erm");
    QCOMPARE(modeOf(lab.path()), mode_t(02770));
    QCOMPARE(entriesIn(lab.path()), std::size_t(0));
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
    if (kind == "file") writeBytes(folder, "x");

    const StoreOpening opening = openStoreForWindows({folder, StoreSource::Option});

    QVERIFY(!opening.store);
    const Notice expected{"Не удалось открыть папку с файлами программы «" + folder.string() +
                              "» (задана параметром --store): " + reason.toStdString() + ".",
                          "Ошибка запуска"};
    QCOMPARE(opening.refusal, std::optional<Notice>(expected));
    QCOMPARE(std::filesystem::exists(folder), kind == "file");
    // Refused before the seat's folder is made.
    QVERIFY(!std::filesystem::exists(m_dataHome->path() / "trigtest"));
}

void TestStartup::qtSpeaksRussian() {
    QVERIFY(loadQtTranslation(*QCoreApplication::instance()));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
