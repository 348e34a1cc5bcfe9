#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "lab/LabStore.h"
#include "remote/ServiceClient.h"

namespace trigtest {

// A seat of a lab on the school service: the service checks passwords, draws and grades;
// this side keeps the session's token in memory and says what happened in the same words as a
// folder would. No file is kept for the seat: its login lives as long as this copy of the
// program (the session is ended when it closes), and a failure is a notice, never a folder.
class ServiceLabStore : public LabStore {
public:
    // `host` names the seat in the service's records. Nothing is connected yet.
    ServiceLabStore(std::unique_ptr<ServiceClient> client, std::string host);
    // Ends the session on the service, waiting a few seconds at most.
    ~ServiceLabStore() override;

    // The form nobody waits for any more is not sent, and a login that arrives for nobody is
    // ended on the service again.
    RegistrationOutcome registerStudent(const RegistrationForm& form, const RegistrationOutcome& checked,
                                        const StillWanted& stillWanted) override;
    LoginOutcome logIn(const std::string& login, const std::string& password,
                       const StillWanted& stillWanted) override;
    StartedAttempt startAttempt(const std::string& student) override;
    FinishOutcome finishAttempt(const StartedAttempt& attempt, bool graded, const AnswerSheet& sheet,
                                const std::string& student) override;
    HistoryOutcome grades(const std::string& student) override;
    LogoutOutcome logOut() override;
    SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes) override;

    // The login this session acts for; empty before the first login.
    const std::string& student() const { return m_student; }
    ServiceClient& client() { return *m_client; }

private:
    // A failure's notice; a session the service no longer knows is forgotten here too.
    Notice failed(const std::exception& error);
    void endSession(const std::string& token, int waitSeconds = 0);

    std::unique_ptr<ServiceClient> m_client;
    std::string m_host;
    std::string m_student;
    std::string m_token;
};

// The notice for a failure of the service or of the way to it.
Notice serviceFailureNotice(const std::exception& error);

// The variant a start answer names: the 24 texts and the 24 spoken texts the service sent, once
// checked (exactly 24 each, each short, printable UTF-8), or, from an older service that sends
// none, a fixed variant of the seat's own. nullopt for anything else.
std::optional<DrawnVariant> drawnFromService(const protocol::StartAnswer& answer);

}  // namespace trigtest
