#include <gtest/gtest.h>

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

std::vector<Reason> reasons() {
    std::vector<Reason> all{Reason{"FileTooLarge", EFBIG, "файл слишком большой"},
                            Reason{"LinkLoop", ELOOP, "в пути слишком много символьных ссылок"},
                            Reason{"NameTooLong", ENAMETOOLONG, "слишком длинное имя файла или путь"},
                            Reason{"TextBusy", ETXTBSY, "файл занят другой программой"},
                            Reason{"TryAgain", EAGAIN, "ресурс временно недоступен"},
                            Reason{"NoLocks", ENOLCK, "папка не поддерживает блокировку файлов"},
                            Reason{"DiskFull", ENOSPC, "на диске нет места"},
                            Reason{"Unknown", 4095, "системная ошибка 4095"}};
#ifdef ESTALE  // network file systems only; the Windows C runtime has no such number
    all.push_back({"StaleHandle", ESTALE, "сетевая папка больше не доступна, подключите её заново"});
#endif
    return all;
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
