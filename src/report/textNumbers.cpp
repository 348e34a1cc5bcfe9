#include "report/textNumbers.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace trigtest {

namespace {

// A text is looked up for every result or cell, so its first and last eight bytes (overlapping
// when shorter) stand for it, and the length.
std::uint32_t textHash(std::string_view text) {
    const std::size_t size = text.size();
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (size >= 8) {
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&tail, text.data() + size - 8, 8);
    } else {
        for (std::size_t i = 0; i < size; ++i) head = (head << 8) | static_cast<unsigned char>(text[i]);
    }
    // Every input bit must reach the low bits the table is indexed by: mixed both ways.
    std::uint64_t hash = head * 0x9E3779B97F4A7C15ULL ^ std::rotl(tail * 0xC2B2AE3D27D4EB4FULL, 31) ^ size;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}

}  // namespace

std::uint32_t TextNumbers::numberOf(std::string_view text) {
    if (text.size() == 1) {
        std::uint32_t& known = m_ofOneByte[static_cast<unsigned char>(text[0])];
        if (known == 0) {
            m_byNumber.emplace_back(text);
            known = static_cast<std::uint32_t>(m_byNumber.size());
        }
        return known - 1;
    }
    if (m_places.size() < 2 * (m_byNumber.size() + 1)) {
        // Kept at most half full; grown by placing again what is there.
        std::vector<Place> grown(std::max<std::size_t>(64, m_places.size() * 2));
        for (const Place& place : m_places) {
            if (place.number == 0) continue;
            std::size_t at = place.hash & (grown.size() - 1);
            while (grown[at].number != 0) at = (at + 1) & (grown.size() - 1);
            grown[at] = place;
        }
        m_places = std::move(grown);
    }
    const std::uint32_t hash = textHash(text);
    std::size_t at = hash & (m_places.size() - 1);
    for (; m_places[at].number != 0; at = (at + 1) & (m_places.size() - 1)) {
        if (m_places[at].hash == hash && m_byNumber[m_places[at].number - 1] == text) return m_places[at].number - 1;
    }
    m_byNumber.emplace_back(text);
    m_places[at] = {hash, static_cast<std::uint32_t>(m_byNumber.size())};
    return m_places[at].number - 1;
}

}  // namespace trigtest
