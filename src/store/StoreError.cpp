#include "store/StoreError.h"

#include <cerrno>
#include <string>

namespace trigtest {

namespace {

std::string describe(StoreError::Kind kind, const std::string& file, const std::string& reason) {
    const std::string name = "«" + file + "»";
    std::string text;
    switch (kind) {
        case StoreError::Kind::Missing:
            text = "Не найден файл " + name;
            break;
        case StoreError::Kind::Open:
            text = "Не удалось открыть файл " + name;
            break;
        case StoreError::Kind::Read:
            text = "Не удалось прочитать файл " + name;
            break;
        case StoreError::Kind::Write:
            text = "Не удалось записать файл " + name;
            break;
        case StoreError::Kind::Rename:
            text = "Не удалось заменить файл " + name;
            break;
        case StoreError::Kind::Delete:
            text = "Не удалось удалить файл " + name;
            break;
        case StoreError::Kind::ShortFile:
            text = "Файл " + name + " повреждён";
            break;
        case StoreError::Kind::BadCounter:
            text = "Файл " + name + " повреждён";
            break;
        case StoreError::Kind::BadValue:
            text = "Нельзя записать значение в файл " + name;
            break;
        case StoreError::Kind::Busy:
            return "Файлы программы заняты другой копией программы. Попробуйте ещё раз.";
        case StoreError::Kind::Damaged:
            text = "Файлы программы повреждены";
            break;
    }
    if (!reason.empty()) text += ": " + reason;
    return text + ".";
}

}  // namespace

StoreError::StoreError(Kind kind, std::string file, std::string reason)
    : std::runtime_error(describe(kind, file, reason)),
      m_kind(kind),
      m_file(std::move(file)),
      m_reason(std::move(reason)) {}

std::string systemReason(int errorNumber) {
    // Never strerror: its text follows the system's language, and a Russian box with an
    // English reason in it is no help to a student.
    switch (errorNumber) {
        case ENOENT:
            return "нет такого файла или папки";
        case EACCES:
        case EPERM:
            return "нет прав доступа";
        case ENOSPC:
            return "на диске нет места";
#ifdef EDQUOT
        case EDQUOT:
            return "превышена дисковая квота";
#endif
        case EROFS:
            return "диск доступен только для чтения";
        case EISDIR:
            return "на этом месте находится папка";
        case ENOTDIR:
            return "путь к файлу проходит через файл, а не папку";
        case EIO:
            return "ошибка ввода-вывода";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        case EBUSY:
            return "файл занят";
        case EFBIG:
            return "файл слишком большой";
        case ELOOP:
            return "в пути слишком много символьных ссылок";
        case ENAMETOOLONG:
            return "слишком длинное имя файла или путь";
        case ETXTBSY:
            return "файл занят другой программой";
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return "ресурс временно недоступен";
        case ENOLCK:
            return "папка не поддерживает блокировку файлов";
#ifdef ESTALE
        case ESTALE:
            return "сетевая папка больше не доступна, подключите её заново";
#endif
        case EINTR:
            return "операция прервана";
        case ENOMEM:
            return "не хватает памяти";
        case EEXIST:
            return "файл уже существует";
        case ENOTEMPTY:
            return "папка не пуста";
        case EXDEV:
            return "файлы находятся на разных дисках";
        case EINVAL:
            return "недопустимое действие для этого файла";
        case EOVERFLOW:
            return "файл слишком большой";
        case EBADF:
            return "файл закрыт или открыт не для записи";
        case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
        case ENOTSUP:
#endif
            return "действие не поддерживается этой папкой";
        case ENOSYS:
            return "действие не поддерживается системой";
        case ETIMEDOUT:
            return "истекло время ожидания ответа";
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTUNREACH:
            return "сеть недоступна";
        case ECONNRESET:
        case ECONNABORTED:
        case ECONNREFUSED:
            return "связь с сетевой папкой прервана";
        case ENXIO:
        case ENODEV:
            return "устройство недоступно";
        default:
            return "системная ошибка " + std::to_string(errorNumber);
    }
}

Notice storeFailureNotice(const StoreError& error) {
    if (error.kind() == StoreError::Kind::Busy) return Notice{error.what(), "Файлы программы заняты"};
    return Notice{std::string(error.what()) + "\nПроверьте файлы программы и попробуйте ещё раз.",
                  "Ошибка работы с файлами", Notice::Buttons::Ok, Notice::Icon::Warning};
}

}  // namespace trigtest
