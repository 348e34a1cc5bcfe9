#pragma once

#include <filesystem>
#include <string>

#include "quiz/VariantBank.h"

namespace trigtest::bench {

// The server in TRIGTEST_SERVER_DIR (scripts/test-postgres.sh start DIR), set up by the
// benchmark itself on first use through the owner's connection (DIR/owner.uri, its password
// from PGPASSFILE). The lab's connection goes to 127.0.0.1 with sslmode=verify-full, as a
// lab's PCs connect. Null when no server is named; throws ServerError when it cannot be set up.
struct BenchServer {
    std::string ownerUri;
    std::string labUri;
};
const BenchServer* benchServer();

// Blowfish cost of the hashes the server makes from now on (registrations, changed passwords);
// 10 is what a set-up leaves.
constexpr int productionBlowfishCost = 10;
void setBlowfishCost(int cost);

// A login no earlier run used, even against the same server.
std::string uniqueLogin(const std::string& prefix);

// Answers that differ from attempt to attempt.
AnswerSheet sheetFor(int attempt);

// A store folder with a class of 300 students already in it, removed at the end.
class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return m_dir; }
    // A seat's own folder (where it keeps fam.erm), beside the store's; made on first use.
    std::filesystem::path seat(const std::string& name) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_dir;
};

}  // namespace trigtest::bench
