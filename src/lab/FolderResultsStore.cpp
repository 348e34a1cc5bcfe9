/*
 * Answers the teacher's calls on a shared folder by handing each to a free function working on the
 * same RecordStore, with only the read turning an exception into a Russian message itself.
 */
#include "lab/FolderResultsStore.h"

#include "common/utf8Path.h"
#include "report/exportReport.h"
#include "store/StoreError.h"
#include "store/classList.h"

namespace trigtest {

ResultsRead FolderResultsStore::readResults() {
    ResultsRead read;
    try {
        // The results, the attempts never finished and the classes as they stood at one moment,
        // as the folder's own exports read them.
        read.snapshot = readReportSnapshotWithStarts(m_store);
    } catch (const std::exception& error) {
        // The snapshot stays empty on this path, and that is what resultsReportSource tests before
        // it throws this text on to the export.
        read.error = "Не удалось прочитать результаты из папки «" + utf8Of(m_store.directory()) + "». " +
                     asStoreError(error).what();
    }
    return read;
}

SaveResult FolderResultsStore::saveOutside(const std::filesystem::path& target, std::string_view bytes,
                                           const SaveHook& hook) {
    return saveOutsideStore(m_store, target, bytes, hook);
}

ClassChange FolderResultsStore::assignClass(const std::vector<std::string>& logins, const std::string& name) {
    // The namespace is spelled out because a plain assignClass would find this member itself,
    // which takes no store. The three calls below need it for the same reason.
    return trigtest::assignClass(m_store, logins, name);
}

ClassChange FolderResultsStore::renameClass(const std::string& from, const std::string& to) {
    return trigtest::renameClass(m_store, from, to);
}

ClassChange FolderResultsStore::removeClass(const std::string& name) {
    return trigtest::removeClass(m_store, name);
}

ClassChange FolderResultsStore::importClasses(const std::vector<std::pair<std::string, std::string>>& rows) {
    return trigtest::importClasses(m_store, rows);
}

}  // namespace trigtest
