/*
 * Supplies tests with a self-deleting scratch folder and two helpers that read and write whole
 * files byte for byte. Copying the folder object is disabled because two owners would both delete
 * the same path.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace trigtest::test {

// A fresh, empty folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        // The process id separates test programs running in parallel, the counter separates
        // folders within one process, and the random number avoids a folder left behind by an
        // earlier process with the same id.
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("trigtest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                  std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload is used because an exception leaving a destructor would
        // terminate the test program.
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Raw bytes of a file; empty when it does not exist.
inline std::string fileBytes(const std::filesystem::path& path) {
    // Binary mode keeps CR LF as two bytes on Windows too.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A path that cannot be opened leaves the stream failed, so it ends here as well.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace trigtest::test
