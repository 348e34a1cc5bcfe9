/*
 * Finds the running service through two files in the folder an environment variable names, and
 * builds temporary store folders that already hold accounts. Each BenchFolder takes a random
 * number into its name, and its store and seats share one root, so its destructor clears both at
 * once.
 */
#include "benchStores.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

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

std::unique_ptr<BenchService> find() {
    const char* dir = std::getenv("TRIGTEST_SERVICE_DIR");
    if (!dir) return nullptr;
    auto service = std::make_unique<BenchService>();
    service->url = firstLine(fs::path(dir) / "url");
    service->ca = (fs::path(dir) / "ca.crt").string();
    return service;
}

}  // namespace

const BenchService* benchService() {
    // Looked up at the first call only, and a null result is kept as well, so the variable must be
    // set before then.
    static const std::unique_ptr<BenchService> service = find();
    return service.get();
}

std::string uniqueLogin(const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    return prefix + std::to_string(random() % 1'000'000'000'000ULL);
}

AnswerSheet sheetFor(int attempt) {
    AnswerSheet sheet;
    // Attempt 0 ticks answer 3 for question 2, answer 1 for question 3, answer 2 for question 4;
    // the pattern repeats every three attempts.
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
    // Line i of all four files is the same student, so they must grow together, and the counter
    // below must match the 300 turns.
    for (int i = 0; i < 300; ++i) {
        logins << "student" << i << "\r\n";
        passwords << "pass" << i << "\r\n";
        surnames << "Surname" << i << "\r\n";
        firstNames << "Name" << i << "\r\n";
    }
    std::ofstream(m_dir / files::accountCounter, std::ios::binary) << " 300 \r\n";
}

BenchFolder::~BenchFolder() {
    // With an error code a failed removal is passed over; an exception leaving a destructor would
    // end the program.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

fs::path BenchFolder::seat(const std::string& name) const {
    const fs::path seat = m_root / "seats" / name;
    fs::create_directories(seat);
    return seat;
}

}  // namespace trigtest::bench
