#include "benchStores.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

#include "server/PgConnection.h"
#include "server/serverSetup.h"
#include "store/storeFiles.h"

namespace trigtest::bench {
namespace {

namespace fs = std::filesystem;

std::string firstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The test server's certificate names localhost and 127.0.0.1; libpq would try localhost's
// ::1 first, where nothing listens.
std::string overLoopbackAddress(std::string uri) {
    const std::string name = "@localhost:";
    if (const auto at = uri.find(name); at != std::string::npos) uri.replace(at, name.size(), "@127.0.0.1:");
    return uri;
}

void updateCost(const std::string& ownerUri, int cost) {
    PgConnection(ownerUri).query("UPDATE trigtest.settings SET bf_cost = $1", {std::to_string(cost)});
}

std::unique_ptr<BenchServer> setUp() {
    const char* dir = std::getenv("TRIGTEST_SERVER_DIR");
    if (!dir) return nullptr;
    auto server = std::make_unique<BenchServer>();
    server->ownerUri = firstLine(fs::path(dir) / "owner.uri");
    server->labUri = overLoopbackAddress(setUpServer(server->ownerUri).labUri);
    // The tests' own set-up lowers the cost; a lab runs with the set-up's.
    updateCost(server->ownerUri, productionBlowfishCost);
    return server;
}

}  // namespace

const BenchServer* benchServer() {
    static const std::unique_ptr<BenchServer> server = setUp();
    return server.get();
}

void setBlowfishCost(int cost) { updateCost(benchServer()->ownerUri, cost); }

std::string uniqueLogin(const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    return prefix + std::to_string(random() % 1'000'000'000'000ULL);
}

AnswerSheet sheetFor(int attempt) {
    AnswerSheet sheet;
    for (int question = 2; question <= 8; ++question)
        sheet.setTicked(AnswerSheet::checkNoFor(question, 1 + (attempt + question) % 3), true);
    return sheet;
}

BenchFolder::BenchFolder()
    : m_root(fs::temp_directory_path() / ("trigtest-bench-server-" + std::to_string(std::random_device{}()))),
      m_dir(m_root / "store") {
    fs::create_directories(m_dir);
    std::ofstream logins(m_dir / files::logins, std::ios::binary);
    std::ofstream passwords(m_dir / files::passwords, std::ios::binary);
    std::ofstream surnames(m_dir / files::surnames, std::ios::binary);
    std::ofstream firstNames(m_dir / files::firstNames, std::ios::binary);
    for (int i = 0; i < 300; ++i) {
        logins << "student" << i << "\r\n";
        passwords << "pass" << i << "\r\n";
        surnames << "Surname" << i << "\r\n";
        firstNames << "Name" << i << "\r\n";
    }
    std::ofstream(m_dir / files::accountCounter, std::ios::binary) << " 300 \r\n";
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

fs::path BenchFolder::seat(const std::string& name) const {
    const fs::path seat = m_root / "seats" / name;
    fs::create_directories(seat);
    return seat;
}

}  // namespace trigtest::bench
