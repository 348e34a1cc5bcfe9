#include "lab/FolderResultsStore.h"

#include <cstdint>

#include "common/utf8Path.h"
#include "store/StoreError.h"
#include "store/attemptLog.h"

namespace trigtest {

ResultsRead FolderResultsStore::readResults() {
    ResultsRead read;
    try {
        // The results and the attempts never finished as they stood at one moment.
        const StoreLock lock = m_store.lockShared();
        read.snapshot = readReportSnapshot(m_store);
        for (const AttemptStart& start : readUnfinishedAttempts(m_store)) {
            read.snapshot->addUnfinished(
                start.login, ResultDetails::started(start.time, static_cast<std::uint32_t>(start.variant)));
        }
    } catch (const std::exception& error) {
        read.error = "Не удалось прочитать результаты из папки «" + utf8Of(m_store.directory()) + "». " +
                     asStoreError(error).what();
    }
    return read;
}

SaveResult FolderResultsStore::saveOutside(const std::filesystem::path& target, std::string_view bytes,
                                           const SaveHook& hook) {
    return saveOutsideStore(m_store, target, bytes, hook);
}

}  // namespace trigtest
