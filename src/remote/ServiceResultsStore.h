#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/ResultsStore.h"
#include "protocol/protocol.h"
#include "remote/ServiceClient.h"

namespace trigtest {

// The sessions open on the service now, or why they could not be read.
struct SessionsRead {
    bool ok = false;
    std::vector<protocol::Session> sessions;
    std::string error;            // Russian, when !ok
    bool passwordNeeded = false;  // the teacher's password is wanted first: open()
};

// Where an open() without a password finds the teacher's: TRIGTEST_TEACHER_PASSWORD by default.
using TeacherPasswordSource = std::function<std::optional<std::string>()>;
std::optional<std::string> teacherPasswordFromEnvironment();
inline constexpr const char* teacherPasswordVariable = "TRIGTEST_TEACHER_PASSWORD";

// The teacher's side of the school service: the same tables as a folder gives for the same
// attempts, the students' classes, a student's new password, and the sessions open.
// open(password) logs the teacher in; the session's token is kept in memory only, and ended
// when this store goes. A session the service has ended is opened again with the environment's
// password, or answers passwordNeeded.
class ServiceResultsStore : public ResultsStore {
public:
    explicit ServiceResultsStore(std::unique_ptr<ServiceClient> client,
                                 TeacherPasswordSource environmentPassword = teacherPasswordFromEnvironment);
    ~ServiceResultsStore() override;

    ResultsRead readResults() override;
    TeacherLogin open(const std::optional<std::string>& password = std::nullopt) override;
    // The service keeps nothing in a folder here.
    bool reachesStore(const std::string&) const override { return false; }
    SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes,
                           const SaveHook& hook = {}) override;
    bool setsStudentPasswords() const override { return true; }
    StudentPasswordChange setStudentPassword(const std::string& login, const std::string& password) override;
    // Changed on the service in one transaction each, refused there in a folder's words.
    ClassChange assignClass(const std::vector<std::string>& logins, const std::string& name) override;
    ClassChange renameClass(const std::string& from, const std::string& to) override;
    ClassChange removeClass(const std::string& name) override;
    ClassChange importClasses(const std::vector<std::pair<std::string, std::string>>& rows) override;

    SessionsRead sessions();
    // The session's token for a call of the teacher's own (the move of a folder); empty before
    // open() has succeeded.
    const std::string& token() const { return m_token; }
    ServiceClient& client() { return *m_client; }

private:
    TeacherLogin logIn(const std::string& password, bool typed);
    // The session's call, opened again once if the service had ended the session.
    template <typename Call>
    auto withSession(Call&& call) -> decltype(call());
    ClassChange changeClasses(const char* path, const std::string& body);

    std::unique_ptr<ServiceClient> m_client;
    TeacherPasswordSource m_environmentPassword;
    std::string m_token;
};

// "2026-12-31T08:05:09Z" as seconds since 1970-01-01 00:00 UTC; nullopt for anything else.
std::optional<long long> utcSecondsOf(std::string_view iso);
// The same moment as that text.
std::string utcText(long long utcSeconds);

// The snapshot a folder store gives for the same attempts: each result's details with the
// time this computer shows for the moment the service recorded (the attempt log keeps the
// seat's local time), the questions answered right as the service's grading found them, and
// the classes, a class no folder could keep left out as a damaged pair of its lines would be.
ReportSnapshot snapshotOf(const protocol::ResultsAnswer& tables);

}  // namespace trigtest
