// What an export of the teacher's tables cannot do without: start a process and read the store's
// files. The export command's benchmark measures itself against this.
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string content(static_cast<std::size_t>(entry.file_size()), '\0');
        in.read(content.data(), static_cast<std::streamsize>(content.size()));
        bytes += static_cast<std::size_t>(in.gcount());
    }
    return bytes == 0 ? 1 : 0;
}
