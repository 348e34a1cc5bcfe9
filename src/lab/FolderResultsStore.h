#pragma once

#include "lab/ResultsStore.h"
#include "store/RecordStore.h"

namespace trigtest {

// The teacher's side of the store folder: read under the shared lock, nothing written there.
class FolderResultsStore : public ResultsStore {
public:
    explicit FolderResultsStore(RecordStore& store) : m_store(store) {}

    ResultsRead readResults() override;
    bool reachesStore(const std::string& target) const override { return m_store.reachesStore(target); }
    SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes,
                           const SaveHook& hook = {}) override;

    RecordStore& records() { return m_store; }

private:
    RecordStore& m_store;
};

}  // namespace trigtest
