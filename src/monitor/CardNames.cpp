#include "monitor/CardNames.h"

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
        return "Fan Controller " + std::to_string(intCard - 17);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> redrawNodeKey(std::int16_t intType, std::int16_t intCard) {
    static const char* const prefixes[] = {"OC", "IC", "MC", "PC", "FC"};
    if (intType < 1 || intType > 5)
        return std::nullopt;
    return prefixes[intType - 1] + std::to_string(intCard);
}

} // namespace tessivar
