#pragma once

#include "lab/ResultsStore.h"
#include "store/RecordStore.h"

namespace trigtest {

// The teacher's side of the store folder: read under the shared lock; the students' classes are
// the only thing written there.
class FolderResultsStore : public ResultsStore {
public:
    explicit FolderResultsStore(RecordStore& store) : m_store(store) {}

    ResultsRead readResults() override;
    bool reachesStore(const std::string& target) const override { return m_store.reachesStore(target); }
    SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes,
                           const SaveHook& hook = {}) override;

    // Kept in the folder's class file (classList.h), under the store's exclusive lock.
    ClassChange assignClass(const std::vector<std::string>& logins, const std::string& name) override;
    ClassChange renameClass(const std::string& from, const std::string& to) override;
    ClassChange removeClass(const std::string& name) override;
    ClassChange importClasses(const std::vector<std::pair<std::string, std::string>>& rows) override;

    RecordStore& records() { return m_store; }

private:
    RecordStore& m_store;
};

}  // namespace trigtest
