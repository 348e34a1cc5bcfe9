/*
 * Turns a failed store operation into the Russian text a user sees. The sentence is built once,
 * when a StoreError is constructed, and what() returns it from then on. Any other exception is
 * first converted to a StoreError of kind Failed, so both notice overloads end in the same code.
 */
#include "store/StoreError.h"

#include <new>
#include <string>

#include "store/platform/fileSystem.h"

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
        case StoreError::Kind::Unusable:
            text = "Файл " + name + " повреждён";
            break;
        case StoreError::Kind::BadValue:
            text = "Нельзя записать значение в файл " + name;
            break;
        // Already complete sentences, so the shared ending below is skipped; a reason passed with
        // Busy shows only through reason().
        case StoreError::Kind::Busy:
            return "Файлы программы заняты другой копией программы. Попробуйте ещё раз.";
        case StoreError::Kind::Damaged:
            text = "Файлы программы повреждены";
            break;
        // Names no file: asStoreError passes an empty one, which would show as «».
        case StoreError::Kind::Failed:
            text = "Не удалось выполнить действие с файлами программы";
            break;
    }
    // The full stop is added after the reason, so a reason should not bring its own.
    if (!reason.empty()) text += ": " + reason;
    return text + ".";
}

}  // namespace

// The base class is initialised before the members, so describe reads file and reason before the
// moves empty them.
StoreError::StoreError(Kind kind, std::string file, std::string reason)
    : std::runtime_error(describe(kind, file, reason)),
      m_kind(kind),
      m_file(std::move(file)),
      m_reason(std::move(reason)) {}

std::string systemReason(int errorNumber) { return platform::reasonOf(errorNumber); }

StoreError asStoreError(const std::exception& error) {
    // Checks the dynamic type: a StoreError caught as std::exception keeps its kind, file and
    // reason.
    if (const auto* storeError = dynamic_cast<const StoreError*>(&error)) return *storeError;
    const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    return StoreError(StoreError::Kind::Failed, "",
                      memory ? "не хватает памяти" : "внутренняя ошибка программы");
}

// asStoreError returns a StoreError, so this picks the overload below and does not call itself.
Notice storeFailureNotice(const std::exception& error) { return storeFailureNotice(asStoreError(error)); }

Notice storeFailureNotice(const StoreError& error) {
    // The Busy text already asks to try again, so no advice is appended.
    if (error.kind() == StoreError::Kind::Busy) return Notice{error.what(), "Файлы программы заняты"};
    return Notice{std::string(error.what()) + "\nПроверьте файлы программы и попробуйте ещё раз.",
                  "Ошибка работы с файлами", Notice::Buttons::Ok, Notice::Icon::Warning};
}

}  // namespace trigtest
