#include "store/codepage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>

namespace trigtest::codepage {

namespace {

constexpr const char* cp1251 = "WINDOWS-1251";
std::atomic<const char*> iconvName{nullptr};

const char* codePageName() {
    const char* name = iconvName.load();
    return name ? name : cp1251;
}

// One conversion descriptor per call keeps the functions reentrant; opening one is cheap
// next to reading a file.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw Unavailable(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input; on a byte it cannot convert calls onInvalid, which either
    // skips it (returning true) or gives up (false).
    template <typename OnInvalid>
    bool convert(std::string_view input, std::string& output, std::size_t growth, OnInvalid onInvalid) {
        output.clear();
        output.resize(input.size() * growth + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                const std::size_t used = output.size() - outLeft;
                output.resize(output.size() * 2);
                out = output.data() + used;
                outLeft = output.size() - used;
            } else if (!onInvalid(in, inLeft, out, outLeft, output)) {
                return false;
            }
        }
        output.resize(output.size() - outLeft);
        return true;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::string toUtf8(std::string_view cp1251) {
    Converter converter("UTF-8", codePageName());
    std::string result;
    converter.convert(cp1251, result, 3,
                      [](char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, std::string& buf) {
                          // 0x98 is unassigned in Windows-1251.
                          static constexpr char replacement[] = "\xEF\xBF\xBD";
                          if (outLeft < 3) {
                              const std::size_t used = buf.size() - outLeft;
                              buf.resize(buf.size() * 2 + 3);
                              out = buf.data() + used;
                              outLeft = buf.size() - used;
                          }
                          std::copy(replacement, replacement + 3, out);
                          out += 3;
                          outLeft -= 3;
                          ++in;
                          --inLeft;
                          return true;
                      });
    return result;
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
    Converter converter(codePageName(), "UTF-8");
    std::string result;
    const bool ok = converter.convert(
        utf8, result, 1, [](char*&, std::size_t&, char*&, std::size_t&, std::string&) { return false; });
    if (!ok) return std::nullopt;
    return result;
}

void setIconvNameForTesting(const char* name) { iconvName.store(name); }

}  // namespace trigtest::codepage
