#include "app/storeFactory.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/serverEntry.h"
#include "app/storeChoice.h"
#include "app/variantChoice.h"
#include "lab/FolderLabStore.h"
#include "lab/FolderResultsStore.h"

namespace trigtest {

namespace {

Notice startNotice(const std::string& text) { return {text, "Ошибка запуска"}; }

// The school service, when the first place that names a store names one by its address.
std::optional<SeatStoreOpening> serviceSeat(const StartOptions& options) {
    std::optional<ServerChoice> server;
    try {
        server = chosenServer(options, ServerRole::Seat);
    } catch (const StoreChoiceError& error) {
        return SeatStoreOpening{nullptr, nullptr, startNotice(error.what())};
    }
    if (!server) return std::nullopt;
    ServerSeatOpening opened = openServerSeat(*server);
    SeatStoreOpening opening;
    opening.store = std::move(opened.store);
    if (!opening.store) opening.refusal = opened.refusal.value_or(Notice{});
    return opening;
}

std::optional<TeacherStoreOpening> serviceTeacher(const StartOptions& options) {
    std::optional<ServerChoice> server;
    try {
        server = chosenServer(options, ServerRole::Teacher);
    } catch (const StoreChoiceError& error) {
        return TeacherStoreOpening{nullptr, nullptr, startNotice(error.what())};
    }
    if (!server) return std::nullopt;
    TeacherStoreOpening opening;
    std::string refusal;
    opening.store = openTeacherServerStore(*server, refusal);
    if (!opening.store) opening.refusal = startNotice(refusal);
    return opening;
}

// The folder the options name, or the start-up notice for why none can be chosen.
std::optional<StoreChoice> chosenFolder(const StartOptions& options, std::optional<Notice>& refusal) {
    try {
        return chosenStore(options);
    } catch (const std::runtime_error& error) {  // StoreError or StoreChoiceError
        refusal = startNotice(error.what());
        return std::nullopt;
    }
}

// A store folder: whatever names no other kind, or the default.
std::optional<SeatStoreOpening> folderSeat(const StartOptions& options) {
    SeatStoreOpening opening;
    const std::optional<StoreChoice> choice = chosenFolder(options, opening.refusal);
    if (!choice) return opening;
    // Before anything of the folder is touched: a setting that cannot be read stops the start.
    VariantChoice variants;
    try {
        variants = chosenVariants(options);
    } catch (const StoreChoiceError& error) {
        opening.refusal = startNotice(error.what());
        return opening;
    }
    StoreOpening opened = openStoreForWindows(*choice);
    if (!opened.store) {
        opening.refusal = opened.refusal.value_or(Notice{});
        return opening;
    }
    // This copy holds the seat, so a login replace left half done here is a dead copy's.
    opened.store->removeSeatLeftovers();
    opening.records = std::move(opened.store);
    auto lab = std::make_unique<FolderLabStore>(*opening.records);
    lab->setVariantSource(variants.source);
    opening.store = std::move(lab);
    return opening;
}

std::optional<TeacherStoreOpening> folderTeacher(const StartOptions& options) {
    TeacherStoreOpening opening;
    const std::optional<StoreChoice> choice = chosenFolder(options, opening.refusal);
    if (!choice) return opening;
    if (const auto problem = storeDirectoryProblem(choice->directory, StoreAccess::Read)) {
        opening.refusal = storeFolderNotice(*choice, *problem);
        return opening;
    }
    opening.records = std::make_unique<RecordStore>(choice->directory);
    opening.store = std::make_unique<FolderResultsStore>(*opening.records);
    return opening;
}

// One kind of store: each side's opening, nullopt when the options name another kind.
struct StoreKind {
    std::optional<SeatStoreOpening> (*seat)(const StartOptions&);
    std::optional<TeacherStoreOpening> (*teacher)(const StartOptions&);
};

// In the order the choice is made: the first kind the options name is the store. A folder
// comes last, since any value that names no other kind is a folder's path.
constexpr StoreKind storeKinds[] = {
    {serviceSeat, serviceTeacher},  // https://, or what is refused in its place
    {folderSeat, folderTeacher},
};

}  // namespace

SeatStoreOpening openSeatStore(const StartOptions& options) {
    for (const StoreKind& kind : storeKinds) {
        if (std::optional<SeatStoreOpening> opening = kind.seat(options)) return std::move(*opening);
    }
    return {};
}

TeacherStoreOpening openTeacherStore(const StartOptions& options) {
    for (const StoreKind& kind : storeKinds) {
        if (std::optional<TeacherStoreOpening> opening = kind.teacher(options)) return std::move(*opening);
    }
    return {};
}

}  // namespace trigtest
