#pragma once
// The controller's alarm text ("AL") read into its three groups: over-temperature, power and
// fan alarms. The frame controller window shows them and the event history records each
// power or fan alarm line against its supply.

#include "common/Colours.h"

#include <optional>
#include <string>
#include <vector>

namespace tessivar {

// What one alarm refresh writes into one LED and its list.
struct AlarmGroupWrite {
    // Nothing: the LED keeps its colour.
    std::optional<Colour> led;
    // The list's rows from 0. A red group without rows is a heading with no line under it.
    std::vector<std::string> rows;
    bool operator==(const AlarmGroupWrite&) const = default;
};

struct AlarmWrites {
    AlarmGroupWrite overtemp;
    AlarmGroupWrite power;
    AlarmGroupWrite fan;
    bool operator==(const AlarmWrites&) const = default;
};

// Reads the controller's alarm text (getAlarm) into the three groups. The text is split at
// its "POWER:" and "FAN:" headings first, so that an entry of one section can never consume
// the next heading; each section is then read line by line, a keyword counting only at the
// start of a line. A heading is always an alarm: when none of its lines is one the reader
// knows, its lamp is red and its list shows those lines as they came, never "No ... Alarms".
AlarmWrites parseAlarms(const std::string& alarmText);

} // namespace tessivar
