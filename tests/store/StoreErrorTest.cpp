/*
 * Checks the Russian text that systemReason gives for an error number of the operating system. A
 * table pins the exact wording of chosen errors, a longer list requires text without Latin
 * letters, and a loop over small numbers checks that no text is just a number. The error numbers
 * differ between Windows and POSIX, so both lists are chosen when compiling.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "store/StoreError.h"

namespace trigtest {
namespace {

// The name becomes part of the test's name, so it may hold just letters and digits and must be
// unique within the list.
struct Reason {
    const char* name;
    int error;
    const char* text;
};

// Its tests run under the name Errors/SystemReasonTest, with the prefix from the instantiation, so
// the plain tests below with the same suite name do not clash with it.
class SystemReasonTest : public ::testing::TestWithParam<Reason> {};

TEST_P(SystemReasonTest, SaysWhatHappenedInRussian) {
    EXPECT_EQ(systemReason(GetParam().error), GetParam().text);
}

// System error numbers are the system's own: errno on POSIX, GetLastError() on Windows.
std::vector<Reason> reasons() {
#ifdef _WIN32
    // The last row is a number with no text of its own. It must come out in decimal: 0x1FFFFFFF is
    // 536870911.
    return {
        Reason{"DiskFull", ERROR_DISK_FULL, "на диске нет места"},
        Reason{"NotFound", ERROR_PATH_NOT_FOUND, "нет такого файла или папки"},
        Reason{"Denied", ERROR_ACCESS_DENIED, "нет прав доступа"},
        Reason{"InUse", ERROR_SHARING_VIOLATION, "файл занят другой программой"},
        Reason{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, "слишком длинное имя файла или путь"},
        Reason{"ShareGone", ERROR_NETNAME_DELETED, "сетевая папка больше не доступна, подключите её заново"},
        Reason{"DeviceName", ERROR_BAD_DEV_TYPE, "это устройство, а не файл или папка"},
        Reason{"BadPath", ERROR_INVALID_PARAMETER, "недопустимое имя файла или папки"},
        Reason{"NoSystemText", 0x1FFFFFFF, "неизвестная ошибка системы (код 536870911)"}};
#else
    // Some errors share their wording with a Windows one, such as a busy program file and a
    // sharing violation. What the user reads should depend on what happened and not on the system.
    return {Reason{"FileTooLarge", EFBIG, "файл слишком большой"},
            Reason{"LinkLoop", ELOOP, "в пути слишком много символьных ссылок"},
            Reason{"NameTooLong", ENAMETOOLONG, "слишком длинное имя файла или путь"},
            Reason{"TextBusy", ETXTBSY, "файл занят другой программой"},
            Reason{"TryAgain", EAGAIN, "ресурс временно недоступен"},
            Reason{"NoLocks", ENOLCK, "папка не поддерживает блокировку файлов"},
            Reason{"StaleHandle", ESTALE, "сетевая папка больше не доступна, подключите её заново"},
            Reason{"DiskFull", ENOSPC, "на диске нет места"},
            Reason{"NoSystemText", 4095, "неизвестная ошибка системы (код 4095)"}};
#endif
}

// ValuesIn takes the list from a function, because its rows and their number depend on the
// platform.
INSTANTIATE_TEST_SUITE_P(Errors, SystemReasonTest, ::testing::ValuesIn(reasons()),
                         [](const auto& row) { return std::string(row.param.name); });

// Looking at single bytes is enough: in UTF-8 every byte of a Cyrillic letter is 0x80 or above, so
// none can be mistaken for a Latin one. Digits and punctuation pass.
bool hasLatinLetter(const std::string& text) {
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

// The errors the store's, the export's and the start's calls can meet are told in Russian: the
// system's own text follows its language, and English in a Russian box is little help.
TEST(SystemReasonTest, EveryErrorTheProgramMeetsIsRussian) {
#ifdef _WIN32
    // An error that a new file or folder call can return belongs in this list too, and in the
    // POSIX one below. Otherwise its text could be English without any test noticing.
    const int met[] = {ERROR_FILE_NOT_FOUND,      ERROR_PATH_NOT_FOUND,        ERROR_ACCESS_DENIED,
                       ERROR_INVALID_HANDLE,      ERROR_NOT_ENOUGH_MEMORY,     ERROR_INVALID_DRIVE,
                       ERROR_NOT_SAME_DEVICE,     ERROR_WRITE_PROTECT,         ERROR_NOT_READY,
                       ERROR_SHARING_VIOLATION,   ERROR_LOCK_VIOLATION,        ERROR_HANDLE_DISK_FULL,
                       ERROR_NOT_SUPPORTED,       ERROR_BAD_NETPATH,           ERROR_BAD_DEV_TYPE,
                       ERROR_BAD_NET_NAME,        ERROR_FILE_EXISTS,           ERROR_INVALID_PARAMETER,
                       ERROR_DISK_FULL,           ERROR_INVALID_NAME,          ERROR_DIR_NOT_EMPTY,
                       ERROR_ALREADY_EXISTS,      ERROR_FILENAME_EXCED_RANGE,  ERROR_DIRECTORY,
                       ERROR_CANT_ACCESS_FILE,    ERROR_CANT_RESOLVE_FILENAME, ERROR_INVALID_FUNCTION,
                       ERROR_TOO_MANY_OPEN_FILES, ERROR_OPERATION_ABORTED,     ERROR_NOT_A_REPARSE_POINT};
#else
    // Names and not numbers, since the values differ between POSIX systems.
    const int met[] = {EPERM,     ENOENT,     EINTR,        EIO,    ENXIO,   EBADF,      EAGAIN,
                       ENOMEM,    EACCES,     EBUSY,        EEXIST, EXDEV,   ENODEV,     ENOTDIR,
                       EISDIR,    EINVAL,     ENFILE,       EMFILE, ETXTBSY, EFBIG,      ENOSPC,
                       EROFS,     EMLINK,     ENAMETOOLONG, ENOLCK, ENOSYS,  ENOTEMPTY,  ELOOP,
                       EOVERFLOW, EOPNOTSUPP, ETIMEDOUT,    ESTALE, EDQUOT,  ECONNRESET, ENETDOWN};
#endif
    // Each message carries the number, because one loop covers the whole list and a failure would
    // not otherwise say which error it was.
    for (int error : met) {
        const std::string text = systemReason(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_FALSE(hasLatinLetter(text)) << error << ": " << text;
    }
}

// Any other number gets the system's own text, or says it is unknown: never a bare number.
TEST(SystemReasonTest, NoErrorNumberIsShownBare) {
    // Starts at 1, since 0 stands for success. The range takes in numbers that the lists above do
    // not name, and for those Latin letters are allowed.
    for (int error = 1; error < 150; ++error) {
        const std::string text = systemReason(error);
        EXPECT_FALSE(text.empty()) << error;
        // Rules out two poor answers: a general phrase followed by the number, and the number
        // alone. The form "(код 4095)" after a text that says the error is unknown remains
        // allowed.
        EXPECT_EQ(text.find("системная ошибка " + std::to_string(error)), std::string::npos) << text;
        EXPECT_NE(text, std::to_string(error));
    }
}

}  // namespace
}  // namespace trigtest
