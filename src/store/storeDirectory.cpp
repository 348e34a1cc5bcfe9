#include "store/storeDirectory.h"

#include <system_error>

#include "store/storeFiles.h"

namespace trigtest {

std::filesystem::path sharedStoreLocation(const std::filesystem::path& olderFolder,
                                          const std::filesystem::path& commonData) {
    for (const char* file : files::all) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(olderFolder / file, ec)) return olderFolder;
    }
    return commonData / "trigtest";
}

}  // namespace trigtest
