/*
 * Holds the POSIX side of the system error tables: errno values paired with the Russian text
 * expected for them, and a wider list of bare errno values. Both functions build a new vector per
 * call and keep no state.
 */
#include <cerrno>

#include "support/systemReasons.h"

namespace trigtest::test {

std::vector<SystemReasonCase> systemReasonCases() {
    // Several texts also stand in the Windows table, such as those for a full disk and an overlong
    // name, so a change of wording concerns both.
    return {SystemReasonCase{"FileTooLarge", EFBIG, "файл слишком большой"},
            SystemReasonCase{"LinkLoop", ELOOP, "в пути слишком много символьных ссылок"},
            SystemReasonCase{"NameTooLong", ENAMETOOLONG, "слишком длинное имя файла или путь"},
            SystemReasonCase{"TextBusy", ETXTBSY, "файл занят другой программой"},
            SystemReasonCase{"TryAgain", EAGAIN, "ресурс временно недоступен"},
            SystemReasonCase{"NoLocks", ENOLCK, "папка не поддерживает блокировку файлов"},
            SystemReasonCase{"StaleHandle", ESTALE, "сетевая папка больше не доступна, подключите её заново"},
            SystemReasonCase{"DiskFull", ENOSPC, "на диске нет места"},
            SystemReasonCase{"NoSystemText", 4095, "неизвестная ошибка системы (код 4095)"}};
}

// Carries no texts. It includes every errno constant named in the table above, but not 4095.
std::vector<int> errorsTheProgramMeets() {
    return {EPERM,   ENOENT,    EINTR,      EIO,       ENXIO,   EBADF,        EAGAIN,     ENOMEM,  EACCES,
            EBUSY,   EEXIST,    EXDEV,      ENODEV,    ENOTDIR, EISDIR,       EINVAL,     ENFILE,  EMFILE,
            ETXTBSY, EFBIG,     ENOSPC,     EROFS,     EMLINK,  ENAMETOOLONG, ENOLCK,     ENOSYS,  ENOTEMPTY,
            ELOOP,   EOVERFLOW, EOPNOTSUPP, ETIMEDOUT, ESTALE,  EDQUOT,       ECONNRESET, ENETDOWN};
}

}  // namespace trigtest::test
