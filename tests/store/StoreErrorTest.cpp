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

struct Reason {
    const char* name;
    int error;
    const char* text;
};

class SystemReasonTest : public ::testing::TestWithParam<Reason> {};

TEST_P(SystemReasonTest, SaysWhatHappenedInRussian) {
    EXPECT_EQ(systemReason(GetParam().error), GetParam().text);
}

// System error numbers are the system's own: errno on POSIX, GetLastError() on Windows.
std::vector<Reason> reasons() {
#ifdef _WIN32
    return {
        Reason{"DiskFull", ERROR_DISK_FULL, "на диске нет места"},
        Reason{"NotFound", ERROR_PATH_NOT_FOUND, "нет такого файла или папки"},
        Reason{"Denied", ERROR_ACCESS_DENIED, "нет прав доступа"},
        Reason{"InUse", ERROR_SHARING_VIOLATION, "файл занят другой программой"},
        Reason{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, "слишком длинное имя файла или путь"},
        Reason{"ShareGone", ERROR_NETNAME_DELETED, "сетевая папка больше не доступна, подключите её заново"},
        Reason{"Unknown", 4095, "системная ошибка 4095"}};
#else
    return {Reason{"FileTooLarge", EFBIG, "файл слишком большой"},
            Reason{"LinkLoop", ELOOP, "в пути слишком много символьных ссылок"},
            Reason{"NameTooLong", ENAMETOOLONG, "слишком длинное имя файла или путь"},
            Reason{"TextBusy", ETXTBSY, "файл занят другой программой"},
            Reason{"TryAgain", EAGAIN, "ресурс временно недоступен"},
            Reason{"NoLocks", ENOLCK, "папка не поддерживает блокировку файлов"},
            Reason{"StaleHandle", ESTALE, "сетевая папка больше не доступна, подключите её заново"},
            Reason{"DiskFull", ENOSPC, "на диске нет места"},
            Reason{"Unknown", 4095, "системная ошибка 4095"}};
#endif
}

INSTANTIATE_TEST_SUITE_P(Errors, SystemReasonTest, ::testing::ValuesIn(reasons()),
                         [](const auto& row) { return std::string(row.param.name); });

// strerror would put the system's English into a Russian message box.
TEST(SystemReasonTest, NoErrorNumberGetsAnEnglishText) {
    for (int error = 1; error < 150; ++error) {
        const std::string text = systemReason(error);
        EXPECT_FALSE(text.empty()) << error;
        for (char c : text) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                ADD_FAILURE() << error << ": " << text;
                break;
            }
        }
    }
}

}  // namespace
}  // namespace trigtest
