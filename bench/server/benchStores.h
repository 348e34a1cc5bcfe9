#pragma once

#include <filesystem>
#include <string>

#include "quiz/VariantBank.h"

namespace trigtest::bench {

// The service in TRIGTEST_SERVICE_DIR (scripts/test-service.sh start DIR SERVER): its address and
// the root certificate its own is signed with. Null when no service is named.
struct BenchService {
    std::string url;
    std::string ca;
};
const BenchService* benchService();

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
