/*
 * Supplies what a store inherits when it manages no teacher login, classes or student passwords,
 * and exports a report from any ResultsStore by wrapping it as a ReportSource.
 */
#include "lab/ResultsStore.h"

#include "lab/resultsReportSource.h"

namespace trigtest {

// Succeeds without looking at the password, so a store that needs one has to override this.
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

ExportOutcome exportReport(ResultsStore& store, Report report, const std::string& target,
                           const ReportOptions& options, const SaveHook& hook) {
    // The source holds store by reference, so store has to stay alive until the export is done.
    return exportReport(resultsReportSource(store), report, target, options, hook);
}

}  // namespace trigtest
