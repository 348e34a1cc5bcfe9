/*
 * Holds the Windows side of the system error tables, using the codes GetLastError() returns in
 * place of errno. One function pairs codes with the Russian text expected for them, the other
 * lists bare codes; both build a new vector per call.
 */
#include <windows.h>

#include "support/systemReasons.h"

namespace trigtest::test {

std::vector<SystemReasonCase> systemReasonCases() {
    // Codes with the same meaning for the user share their wording with the POSIX table: the text
    // for a sharing violation is the one ETXTBSY has there, and that for a deleted network name is
    // the one for ESTALE.
    return {SystemReasonCase{"DiskFull", ERROR_DISK_FULL, "на диске нет места"},
            SystemReasonCase{"NotFound", ERROR_PATH_NOT_FOUND, "нет такого файла или папки"},
            SystemReasonCase{"Denied", ERROR_ACCESS_DENIED, "нет прав доступа"},
            SystemReasonCase{"InUse", ERROR_SHARING_VIOLATION, "файл занят другой программой"},
            SystemReasonCase{"NameTooLong", ERROR_FILENAME_EXCED_RANGE, "слишком длинное имя файла или путь"},
            SystemReasonCase{"ShareGone", ERROR_NETNAME_DELETED,
                             "сетевая папка больше не доступна, подключите её заново"},
            SystemReasonCase{"DeviceName", ERROR_BAD_DEV_TYPE, "это устройство, а не файл или папка"},
            SystemReasonCase{"BadPath", ERROR_INVALID_PARAMETER, "недопустимое имя файла или папки"},
            SystemReasonCase{"NoSystemText", 0x1FFFFFFF, "неизвестная ошибка системы (код 536870911)"}};
}

// Windows often has two codes where POSIX has one, and both are listed: file and path not found
// for ENOENT, file exists and already exists for EEXIST, and the two disk-full codes for ENOSPC.
// Dropping one of a pair would leave that case uncovered.
std::vector<int> errorsTheProgramMeets() {
    return {ERROR_FILE_NOT_FOUND,      ERROR_PATH_NOT_FOUND,        ERROR_ACCESS_DENIED,
            ERROR_INVALID_HANDLE,      ERROR_NOT_ENOUGH_MEMORY,     ERROR_INVALID_DRIVE,
            ERROR_NOT_SAME_DEVICE,     ERROR_WRITE_PROTECT,         ERROR_NOT_READY,
            ERROR_SHARING_VIOLATION,   ERROR_LOCK_VIOLATION,        ERROR_HANDLE_DISK_FULL,
            ERROR_NOT_SUPPORTED,       ERROR_BAD_NETPATH,           ERROR_BAD_DEV_TYPE,
            ERROR_BAD_NET_NAME,        ERROR_FILE_EXISTS,           ERROR_INVALID_PARAMETER,
            ERROR_DISK_FULL,           ERROR_INVALID_NAME,          ERROR_DIR_NOT_EMPTY,
            ERROR_ALREADY_EXISTS,      ERROR_FILENAME_EXCED_RANGE,  ERROR_DIRECTORY,
            ERROR_CANT_ACCESS_FILE,    ERROR_CANT_RESOLVE_FILENAME, ERROR_INVALID_FUNCTION,
            ERROR_TOO_MANY_OPEN_FILES, ERROR_OPERATION_ABORTED,     ERROR_NOT_A_REPARSE_POINT};
}

}  // namespace trigtest::test
