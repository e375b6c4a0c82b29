/*
 * Maps a card's tree category and number to the text and key of its tree node, and maps node text
 * back to the key. Fan controllers are numbered from 1 in their text but keyed by their slot,
 * which is 17 higher, and nodeKeyOfText adds the 17 back.
 */
#include "monitor/CardNames.h"

#include <utility>

namespace tessivar {

std::optional<std::string> redrawNodeText(std::int16_t intType, std::int16_t intCard) {
    const std::string n = std::to_string(intCard);
    switch (intType) {
    case 1:
        return "Output " + n;
    case 2:
        return "Input " + n;
    case 3:
        return "Matrix " + n;
    case 4:
        return "Power " + n;
    case 5:
        // Slot 18 shows as "Fan Controller 1".
        return "Fan Controller " + std::to_string(intCard - 17);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> redrawNodeKey(std::int16_t intType, std::int16_t intCard) {
    static const char* const prefixes[] = {"OC", "IC", "MC", "PC", "FC"};
    if (intType < 1 || intType > 5)
        return std::nullopt;
    // Type 1, card 3 gives "OC3".
    return prefixes[intType - 1] + std::to_string(intCard);
}

std::optional<std::string> nodeKeyOfText(const std::string& text) {
    if (text == "Frame Controller Status")
        return "FCStatus";
    static const std::pair<const char*, std::int16_t> nouns[] = {
        {"Output ", 1}, {"Input ", 2}, {"Matrix ", 3}, {"Power ", 4}, {"Fan Controller ", 5}};
    for (const auto& [noun, type] : nouns) {
        const std::string prefix(noun);
        if (text.rfind(prefix, 0) != 0)
            continue;
        const std::string digits = text.substr(prefix.size());
        // Rejecting leading zeros, non-digits and more than four digits means each key comes from
        // one text only, and the number stays within int16 range after adding 17.
        if (digits.empty() || digits.size() > 4 || digits[0] == '0' ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // For "Fan Controller 2" the number becomes 19, and the key "FC19".
        const int number = std::stoi(digits) + (type == 5 ? 17 : 0);
        return redrawNodeKey(type, static_cast<std::int16_t>(number));
    }
    return std::nullopt;
}

} // namespace tessivar
