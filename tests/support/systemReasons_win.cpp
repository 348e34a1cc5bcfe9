#include <windows.h>

#include "support/systemReasons.h"

namespace trigtest::test {

std::vector<SystemReasonCase> systemReasonCases() {
    return {SystemReasonCase{"DiskFull", ERROR_DISK_FULL, "на диске нет места"},
            SystemReasonCase{"NotFound", ERROR_PATH_NOT_FOUND, "нет такого файла или папки"},
            SystemReasonCase{"Denied", ERROR_ACCESS_DENIED, "нет прав доступа"},
            SystemReasonCase{"InUse", ERROR_SHARING_VIOLATION, "файл занят другой программой"},
            SystemReasonCase{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, "слишком длинное имя файла или путь"},
            SystemReasonCase{"ShareGone", ERROR_NETNAME_DELETED,
                             "сетевая папка больше не доступна, подключите её заново"},
            SystemReasonCase{"Unknown", 4095, "системная ошибка 4095"}};
}

}  // namespace trigtest::test
