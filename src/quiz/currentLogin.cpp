/*
 * Reads the one login value and turns the ordinary signs that nobody is logged in into nullopt,
 * while every other store failure goes on to the caller.
 */
#include "quiz/currentLogin.h"

#include "store/storeFiles.h"

namespace trigtest {

std::optional<std::string> currentLogin(RecordStore& store) {
    try {
        std::vector<std::string> values = store.readValues(files::currentUser, 1);
        if (values.front().empty()) return std::nullopt;
        return std::move(values.front());
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::Missing || e.kind() == StoreError::Kind::ShortFile) {
            return std::nullopt;
        }
        throw;
    }
}

}  // namespace trigtest
