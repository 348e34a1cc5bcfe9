#pragma once

#include <optional>
#include <string>

#include "app/startOptions.h"
#include "store/storeLocation.h"

namespace trigtest {

// Which variants a folder's attempts draw, and where that was chosen.
struct VariantChoice {
    VariantSource source = VariantSource::Fixed;
    StoreSource from = StoreSource::Default;  // Default: nothing chose, so the fixed five
    std::string settingsFile;                 // for StoreSource::Settings
};

// In the store's order: --variants, TRIGTEST_VARIANTS, then the key variants of group [test] in
// the user's settings and the system-wide ones. An empty value names nothing. Throws
// StoreChoiceError (Russian, naming where it was written) for a value that is neither.
VariantChoice chosenVariants(const StartOptions& options);

}  // namespace trigtest
