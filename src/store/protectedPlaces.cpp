#include "store/RecordStore.h"
#include "store/storeFiles.h"

namespace trigtest {

platform::ProtectedPlaces RecordStore::protectedPlaces() const {
    platform::ProtectedPlaces places;
    platform::FileIdentity identity;
    for (const std::filesystem::path& folder : {m_directory, seatDirectory()}) {
        if (!platform::identify(folder, identity)) places.folders.push_back(identity);
    }
    // The lock file by its handle: another name of it, a descriptor path say, is the same file.
    if (m_lockFile.isOpen() && !m_lockFile.identity(identity)) places.files.push_back(identity);
    if (!platform::identify(m_directory / lockFileName, identity)) places.files.push_back(identity);
    for (const char* file : files::all) {
        if (!platform::identify(pathOf(file), identity)) places.files.push_back(identity);
    }
    for (const char* file : files::replacedBesideThem) {
        if (!platform::identify(pathOf(file), identity)) places.files.push_back(identity);
    }
    return places;
}

}  // namespace trigtest
