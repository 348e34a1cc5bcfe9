#pragma once

#include <optional>
#include <string>

#include "store/RecordStore.h"

namespace trigtest {

// The login in fam.erm; nullopt when nobody is logged in (the file is missing, empty or
// holds an empty login). Other store failures throw StoreError.
std::optional<std::string> currentLogin(RecordStore& store);

}  // namespace trigtest
