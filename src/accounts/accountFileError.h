#pragma once

#include <cstddef>
#include <string>

#include "store/StoreError.h"
#include "store/storeFiles.h"

namespace trigtest {

// An account file that holds fewer lines than the account counter promises.
inline StoreError shortAccountFile(const char* file, std::size_t counted) {
    return StoreError(StoreError::Kind::ShortFile, file,
                      "в файле меньше записей, чем указано в " + std::string(files::accountCounter) + " (" +
                          std::to_string(counted) + ")");
}

}  // namespace trigtest
