#include "lab/ResultsStore.h"

#include <stdexcept>
#include <utility>

namespace trigtest {

TeacherLogin ResultsStore::open(const std::optional<std::string>&) { return {true, false, {}}; }

namespace {
ClassChange keepsNoClasses() { return {false, "Здесь классы не хранятся.", {}}; }
}  // namespace

ClassChange ResultsStore::assignClass(const std::vector<std::string>&, const std::string&) { return keepsNoClasses(); }
ClassChange ResultsStore::renameClass(const std::string&, const std::string&) { return keepsNoClasses(); }
ClassChange ResultsStore::removeClass(const std::string&) { return keepsNoClasses(); }
ClassChange ResultsStore::importClasses(const std::vector<std::pair<std::string, std::string>>&) {
    return keepsNoClasses();
}

StudentPasswordChange ResultsStore::setStudentPassword(const std::string&, const std::string&) {
    return {false, "В папке с файлами программы пароль ученика сменить нельзя: это возможно только на сервере школы."};
}

ExportOutcome exportReport(ResultsStore& store, Report report, const std::string& target, const Period& period,
                           const SaveHook& hook) {
    const ReportSource source{
        [&store](const std::string& path) { return store.reachesStore(path); },
        [&store] {
            ResultsRead read = store.readResults();
            if (!read.snapshot) throw std::runtime_error(read.error);
            return std::move(*read.snapshot);
        },
        [&store](const std::filesystem::path& path, std::string_view bytes, const SaveHook& saveHook) {
            return store.saveOutside(path, bytes, saveHook);
        }};
    return exportReport(source, report, target, period, hook);
}

}  // namespace trigtest
