#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trigtest {

// Texts numbered from 0 in the order they are first met, each kept once: the tables of a
// hundred thousand results meet the same logins, grades and cells again and again. A table of
// numbers open-addressed by the text's hash, and a direct one for one-byte texts (grades).
class TextNumbers {
public:
    // The text's number; a text not met before is added and gets the next one.
    std::uint32_t numberOf(std::string_view text);
    const std::string& operator[](std::uint32_t number) const { return m_byNumber[number]; }
    std::size_t size() const { return m_byNumber.size(); }

private:
    struct Place {
        std::uint32_t hash = 0;
        std::uint32_t number = 0;  // number + 1; 0 is free
    };
    std::vector<std::string> m_byNumber;
    std::vector<Place> m_places;
    std::array<std::uint32_t, 256> m_ofOneByte{};  // number + 1 of a one-byte text
};

}  // namespace trigtest
