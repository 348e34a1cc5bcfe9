#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/exportReport.h"
#include "report/saveFile.h"

namespace trigtest {

// The teacher's tables as read at one moment, or why they could not be read.
struct ResultsRead {
    std::optional<ReportSnapshot> snapshot;
    std::string error;            // Russian, when there is no snapshot
    bool passwordNeeded = false;  // the store wants the teacher's password first: open()
};

struct TeacherLogin {
    bool ok = false;
    bool passwordNeeded = false;  // none was found, or the one given was turned down: ask
    std::string error;            // Russian, when !ok
};

struct StudentPasswordChange {
    bool changed = false;
    std::string message;  // Russian, either way
};

// What the teacher's side does with a store, whichever it is: the store folder a lab shares,
// or a school server read through the teacher's role. The windows and the exports know only
// this. Every call may wait for another copy or for the network: the windows make them off the
// window thread, one at a time. No call throws.
class ResultsStore {
public:
    virtual ~ResultsStore() = default;

    // Accounts, results and their details as they stood at one moment.
    virtual ResultsRead readResults() = 0;
    // Opens the store for the teacher: without a password, with what the store finds itself;
    // with one (asked after passwordNeeded), with that password, used for this and kept nowhere.
    // A folder is always open.
    virtual TeacherLogin open(const std::optional<std::string>& password = std::nullopt);

    // Whether a target would reach the store's own files: refused before anything is read.
    virtual bool reachesStore(const std::string& target) const = 0;
    // Saves a table or a report the teacher asked for: a regular file, never in or over the
    // store; never a device, a folder or a FIFO.
    virtual SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes,
                                   const SaveHook& hook = {}) = 0;

    // Whether a teacher may set a student's new password here (a folder has no teacher's
    // access of its own: whoever reads it may write it).
    virtual bool setsStudentPasswords() const { return false; }
    virtual StudentPasswordChange setStudentPassword(const std::string& login, const std::string& password);

    // The students' classes, as classList.h changes them on a folder: all or nothing, with the
    // reason in Russian. A store that keeps no classes refuses every change.
    virtual ClassChange assignClass(const std::vector<std::string>& logins, const std::string& name);
    virtual ClassChange renameClass(const std::string& from, const std::string& to);
    virtual ClassChange removeClass(const std::string& name);
    virtual ClassChange importClasses(const std::vector<std::pair<std::string, std::string>>& rows);
};

// The report of the period (and class) from the store, to the file target or to standard output ("-").
ExportOutcome exportReport(ResultsStore& store, Report report, const std::string& target,
                           const ReportOptions& options = {}, const SaveHook& hook = {});

}  // namespace trigtest
