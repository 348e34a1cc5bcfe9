/*
 * Maps an error code to a fixed phrase through one switch, where codes that come to the same thing
 * for the user share a phrase. It keeps no state and does not call GetLastError itself, so the
 * caller reads the code before another call replaces it.
 */
#include "store/windowsReason.h"

#include <windows.h>

namespace trigtest {

namespace {
// A name of its own, not the ERROR_ macro's, compiles whether or not the headers define that
// macro.
constexpr DWORD diskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, missing from mingw's headers
}

std::string windowsReason(unsigned long code) {
    switch (code) {
        // storeDirectoryProblem answers these first two codes itself, in words about a folder, and
        // passes on the rest.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "нет такого файла или папки";
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return "нет прав доступа";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "на диске нет места";
        // Kept apart from a full disk: the disk may still have room when the user's share of it is
        // used up.
        case diskQuotaExceeded:
            return "превышена дисковая квота";
        case ERROR_WRITE_PROTECT:
            return "диск доступен только для чтения";
        case ERROR_DIRECTORY:
            return "путь к файлу проходит через файл, а не папку";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return "файл занят другой программой";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "открыто слишком много файлов";
        case ERROR_FILENAME_EXCED_RANGE:
        // Despite its name, this is the system's code for a file name that is too long.
        case ERROR_BUFFER_OVERFLOW:
            return "слишком длинное имя файла или путь";
        case ERROR_INVALID_NAME:
            return "недопустимое имя файла";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "файл уже существует";
        case ERROR_DIR_NOT_EMPTY:
            return "папка не пуста";
        case ERROR_NOT_SAME_DEVICE:
            return "файлы находятся на разных дисках";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "не хватает памяти";
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return "действие не поддерживается этой папкой";
        case ERROR_SEM_TIMEOUT:
            return "истекло время ожидания ответа";
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_REM_NOT_LIST:
        case ERROR_DEV_NOT_EXIST:
            return "сетевая папка больше не доступна, подключите её заново";
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_CANT_ACCESS_FILE:
            return "в пути слишком много символьных ссылок";
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
            return "ошибка ввода-вывода";
        case ERROR_NOT_READY:
            return "устройство недоступно";
        default:
            // A code without a case keeps its number, in decimal, so it can still be looked up: 87
            // gives "системная ошибка 87".
            return "системная ошибка " + std::to_string(code);
    }
}

}  // namespace trigtest
