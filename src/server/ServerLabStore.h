#pragma once

#include <optional>
#include <string>

#include "lab/LabStore.h"
#include "server/ServerStore.h"

namespace trigtest {

// A seat of a lab on the school server, through the student role's connection: the server
// checks passwords, draws and grades; this side keeps the session in memory and says what
// happened in the same words as a folder would. No file is kept for the seat: its login lives
// as long as this copy of the program, and a server failure is a notice, never a folder.
class ServerLabStore : public LabStore {
public:
    // `host` names the seat in the server's records. Nothing is connected yet: the first call
    // connects, and a connection found lost is opened again by the next call.
    explicit ServerLabStore(std::string uri, std::string host,
                            int connectTimeoutSeconds = PgConnection::defaultConnectTimeoutSeconds);

    // The server hashes the password within the one call: a form nobody waits for any more is
    // not sent, and a login that arrives for nobody is ended on the server again.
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

private:
    ServerStore& server();
    // A failed call whose connection is gone: the next call connects again.
    void forgetLostConnection();

    std::string m_uri;
    std::string m_host;
    int m_connectTimeout;
    std::optional<ServerStore> m_server;
    std::string m_student;
    std::string m_token;
};

// The notice for a failure of the server or of the way to it.
Notice serverFailureNotice(const std::exception& error);

// "15 секунд", "1 минуту 30 секунд": how long to wait, as the end of "через …".
std::string waitText(int seconds);

}  // namespace trigtest
