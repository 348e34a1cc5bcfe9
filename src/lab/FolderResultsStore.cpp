#include "lab/FolderResultsStore.h"

#include "common/utf8Path.h"
#include "report/exportReport.h"
#include "store/StoreError.h"

namespace trigtest {

ResultsRead FolderResultsStore::readResults() {
    ResultsRead read;
    try {
        // The results and the attempts never finished as they stood at one moment, as the
        // folder's own exports read them.
        read.snapshot = readReportSnapshotWithStarts(m_store);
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
