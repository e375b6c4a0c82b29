#include "monitor/CardHealth.h"

#include "model/clsQuorvelBoard.h"

#include <algorithm>
#include <initializer_list>

namespace tessivar {

namespace {

struct RailRule {
    std::initializer_list<const char*> categories; // empty: any
    std::initializer_list<const char*> subTypes;   // empty: any
    unsigned rails;
};

bool listed(std::initializer_list<const char*> names, const std::string& value) {
    if (names.size() == 0)
        return true;
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return value == n; });
}

} // namespace

RailFlags railFlags(const clsQuorvelBoard& record) {
    return {record.Volt3_3OK(), record.Volt5OK(), record.Volt28OK(), record.Volt4_5OK()};
}

const char* railName(Rail rail) {
    switch (rail) {
    case R3_3:
        return "3.3V";
    case R5:
        return "5V";
    case R28:
        return "28V";
    case R4_5:
        return "4.5V";
    }
    return "";
}

unsigned railsCarried(const std::string& category, const std::string& subType) {
    // The first line that matches decides which rails the card carries.
    static const RailRule rules[] = {
        {{"MATRIX"}, {"HD72x72", "HD144x144", "HD128x128"}, R3_3 | R5 | R28 | R4_5},
        {{"MATRIX"}, {}, R3_3 | R5 | R28},
        {{"INPUT", "OUTPUT"}, {"ANALOG"}, R3_3 | R5 | R28},
        {{"OUTPUT"}, {"MR/NOCLK", "MR/RECLK"}, R3_3 | R5 | R28},
        {{"OUTPUT"}, {"HD/FIBER", "SD/BNC", "MR/BNC", "MR/FIBER"}, R3_3 | R28},
        {{"INPUT"}, {"MULTIRATE"}, R3_3 | R28},
        {{"INPUT"}, {"ANALOGHI"}, R3_3 | R5 | R28},
        {{"INPUT"}, {"FIBER"}, R3_3 | R28},
        {{}, {"FIBER/EXP"}, R3_3 | R28},
        {{}, {}, R3_3 | R4_5 | R5 | R28},
    };
    for (const RailRule& rule : rules)
        if (listed(rule.categories, category) && listed(rule.subTypes, subType))
            return rule.rails;
    return R3_3 | R4_5 | R5 | R28; // unreachable: the last rule matches everything
}

bool railOk(const RailFlags& flags, Rail rail) {
    switch (rail) {
    case R3_3:
        return flags.v3_3;
    case R5:
        return flags.v5;
    case R28:
        return flags.v28;
    case R4_5:
        return flags.v4_5;
    }
    return false;
}

std::string railVerdict(const std::string& category, const std::string& subType,
                        const RailFlags& flags) {
    const unsigned carried = railsCarried(category, subType);
    for (Rail rail : kRails)
        if ((carried & rail) && !railOk(flags, rail))
            return "BAD";
    return "OK";
}

} // namespace tessivar
