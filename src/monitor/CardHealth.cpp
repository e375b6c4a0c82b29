/*
 * Decides which faults a card or the frame controller has, from one poll's readings. readingOf
 * decodes a board record into a CardReading. cardFaults then compares that reading with the
 * previous poll's CardFaults, picking by HealthKind which checks apply. Its thresholds start and
 * clear at different values, so a reading sitting on the edge does not toggle. railsCarried maps a
 * category and subtype to rail bits through an ordered rule table, used by both railVerdict and
 * the fault rules, and controllerFaults applies the same approach to the controller's temperature
 * and sync references.
 */
#include "monitor/CardHealth.h"

#include "commands/CardCategories.h"
#include "model/clsQuorvelBoard.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <vector>

namespace tessivar {

namespace {

// One row of the rail table: a card matches when its category and its subtype are each in the
// row's lists, and it then carries the row's rail bits.
struct RailRule {
    std::initializer_list<const char*> categories; // empty: any
    std::initializer_list<const char*> subTypes;   // empty: any
    unsigned rails;
};

bool listed(std::initializer_list<const char*> names, const std::string& value) {
    if (names.size() == 0)
        return true;
    // An empty list matches any value, which lets a row leave the category or the subtype open.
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
    // For category "OUTPUT" with subtype "SD/BNC", the first four rows fail and the fifth gives
    // R3_3 | R28. A pair no earlier row names falls through to the last row and carries all four
    // rails.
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
    // Returns at the first carried rail whose flag is off; rails the card does not carry are
    // ignored, whatever their flags read.
    for (Rail rail : kRails)
        if ((carried & rail) && !railOk(flags, rail))
            return "BAD";
    return "OK";
}

std::optional<HealthKind> healthKindOf(std::int16_t treeCategory, std::int16_t number) {
    switch (treeCategory) {
    case 1:
        return HealthKind::Output;
    case 2:
        return HealthKind::Input;
    case 3:
        return HealthKind::Matrix;
    case 4:
        // Power slots are split by number: the output monitor slot and the fan controller slot
        // range get their own kinds, and every other number is a supply.
        if (number == kOutputMonitorSlot)
            return HealthKind::OutputMonitor;
        if (number >= kFirstFanControllerSlot && number <= kLastFanControllerSlot)
            return HealthKind::FanController;
        return HealthKind::Supply;
    case 5:
        return HealthKind::FanController;
    default:
        return std::nullopt;
    }
}

CardReading readingOf(const clsQuorvelBoard& record) {
    CardReading r;
    r.valid = record.isBoardValid();
    r.errors = record.errorCount();
    r.temperature = record.temperature();
    r.subType = record.boardSubType();
    r.rails = railFlags(record);
    r.fanVolts = {record.fanVoltage(1), record.fanVoltage(2)};
    r.outputVolts = record.outputPowerVoltage();
    std::vector<bool> fans;
    // The status list is read from index 1, so entry f lands in fans[f-1]. Entries past the eighth
    // are dropped, and when getFanStatus fails, every fan stays false.
    if (record.getFanStatus(fans))
        for (std::size_t f = 1; f < fans.size() && f <= r.fans.size(); ++f)
            r.fans[f - 1] = fans[f];
    return r;
}

namespace {

// A threshold crossed upwards starts the fault; only falling to clear ends it.
bool above(bool was, double value, double start, double clear) {
    // With start 81 and clear 78, a cool card turns hot at 81. It then stays hot at 79 and clears
    // only once it reads 78 or less.
    return was ? value > clear : value >= start;
}

unsigned badRailsOf(const CardReading& now, unsigned carried) {
    unsigned bad = 0;
    for (Rail rail : kRails)
        if ((carried & rail) && !railOk(now.rails, rail))
            bad |= rail;
    return bad;
}

} // namespace

CardFaults cardFaults(HealthKind kind, const CardReading& now, const CardFaults& before) {
    // Returning the previous faults unchanged keeps an unreadable card from showing as recovered.
    if (!now.valid)
        return before;
    // Starting from a fresh value means faults that do not apply to this kind stay false. Errors
    // and rails are recomputed at each poll, with no hysteresis.
    CardFaults f;
    f.errors = now.errors > 0;
    f.hot = above(before.hot, now.temperature, kHotTemperature, kCooledTemperature);
    switch (kind) {
    case HealthKind::Input:
        // The kind fixes the category word, so only the reported subtype picks the rail row.
        f.badRails = badRailsOf(now, railsCarried("INPUT", now.subType));
        break;
    case HealthKind::Output:
        f.badRails = badRailsOf(now, railsCarried("OUTPUT", now.subType));
        break;
    case HealthKind::Matrix:
        f.badRails = badRailsOf(now, railsCarried("MATRIX", now.subType));
        break;
    case HealthKind::OutputMonitor:
        // Its window shows the 3.3 V and 28 V rails only.
        f.badRails = badRailsOf(now, R3_3 | R28);
        break;
    case HealthKind::Supply:
        for (std::size_t fan = 0; fan < now.fanVolts.size(); ++fan)
            if (now.fanVolts[fan] == 0)
                f.failedFans |= 1U << fan;
        // An output of 26.3 V is low only if it already was: falling below 26.0 starts the fault,
        // and the fault ends once the output reaches 26.5. High works the same way, between 29.5
        // and 29.0.
        f.outputLow = before.outputLow ? now.outputVolts < kSupplyLowClearVolts
                                       : now.outputVolts < kSupplyLowVolts;
        f.outputHigh = before.outputHigh ? now.outputVolts > kSupplyHighClearVolts
                                         : now.outputVolts > kSupplyHighVolts;
        break;
    case HealthKind::FanController:
        for (std::size_t fan = 0; fan < now.fans.size(); ++fan)
            if (!now.fans[fan])
                f.failedFans |= 1U << fan;
        break;
    }
    return f;
}

ControllerFaults controllerFaults(const ControllerReading& now, const ControllerFaults& before) {
    // Starting from the previous faults means a reading the controller did not answer leaves that
    // fault as it was.
    ControllerFaults f = before;
    if (now.temperature)
        f.hot = above(before.hot, *now.temperature, kHotTemperature, kCooledTemperature);
    for (std::size_t s = 0; s < now.sync.size(); ++s) {
        if (!now.sync[s])
            continue;
        std::string upper = *now.sync[s];
        // Upper-casing first makes "bad" and "Bad" count as lost. Any text containing BAD counts,
        // and "NO SYNC" does not.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        f.syncLost[s] = upper.find("BAD") != std::string::npos;
    }
    return f;
}

} // namespace tessivar
