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

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8SequenceLength(text.substr(pos));
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

}  // namespace trigtest::codepage
