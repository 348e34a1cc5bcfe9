#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lab/ResultsStore.h"
#include "server/PgConnection.h"
#include "server/TeacherServer.h"

namespace trigtest {

// The teacher's side of the school server, through the teacher's role: the same tables as a
// folder gives for the same attempts, and a student's new password. It connects when opened or
// on the first read, with the password the URI or libpq's password file (or PGPASSWORD) holds;
// when there is none, or it is refused, it answers passwordNeeded. A connection lost is made
// again on the next read.
class ServerResultsStore : public ResultsStore {
public:
    explicit ServerResultsStore(std::string uri, int connectTimeoutSeconds = PgConnection::defaultConnectTimeoutSeconds);
    ~ServerResultsStore() override;

    ResultsRead readResults() override;
    TeacherLogin open(const std::optional<std::string>& password = std::nullopt) override;
    // The server keeps nothing in a folder here.
    bool reachesStore(const std::string&) const override { return false; }
    SaveResult saveOutside(const std::filesystem::path& target, std::string_view bytes,
                           const SaveHook& hook = {}) override;
    bool setsStudentPasswords() const override { return true; }
    StudentPasswordChange setStudentPassword(const std::string& login, const std::string& password) override;

private:
    std::string m_uri;
    int m_connectTimeoutSeconds;
    std::unique_ptr<TeacherServer> m_server;
};

// "2026-12-31T08:05:09Z" as seconds since 1970-01-01 00:00 UTC; nullopt for anything else.
std::optional<long long> utcSecondsOf(std::string_view iso);

// The snapshot a folder store gives for the same attempts: each result's details with the
// time this computer shows for the moment the server recorded (the attempt log keeps the
// seat's local time), and the questions answered right as the server's grading found them.
ReportSnapshot snapshotOf(const ServerTables& tables);

}  // namespace trigtest
