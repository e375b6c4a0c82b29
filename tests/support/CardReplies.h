#pragma once
// Status replies with chosen status words, for tests that need a card record in a given
// state (subtype, rails, temperature, port, fan and supply values, error total).

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace tessivar::testing {

// "WC = ..", OD1..OD10 (0 unless given), then "Total Errors" when a total is given.
inline std::string cardStatusReply(const std::string& command, int words,
                                   const std::map<int, int>& words1to10,
                                   std::optional<int> total = 0) {
    auto hex = [](int value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value) & 0xFFFFU);
        return std::string(text);
    };
    std::string reply = command + "\r\nWC = " + hex(words);
    for (int k = 1; k <= 10; ++k) {
        const auto it = words1to10.find(k);
        reply += " OD" + std::to_string(k) + " = " + hex(it == words1to10.end() ? 0 : it->second);
    }
    if (total)
        reply += " Total Errors = " + hex(*total);
    return reply + " \r\n>";
}

// Status word OD1 of a card: subtype in the low four bits, rails 3.3 V, 5 V, 28 V and 4.5 V in
// bits 4 to 7, bit 15 for port B.
inline int statusWord1(int subtype, bool v3_3, bool v5, bool v28, bool v4_5, bool portB = false) {
    return (subtype & 15) | (v3_3 ? 0x10 : 0) | (v5 ? 0x20 : 0) | (v28 ? 0x40 : 0) |
           (v4_5 ? 0x80 : 0) | (portB ? 0x8000 : 0);
}

} // namespace tessivar::testing
