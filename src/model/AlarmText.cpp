#include "model/AlarmText.h"

#include "link/modUtilities.h"

#include <algorithm>
#include <string_view>

namespace tessivar {

namespace {

constexpr auto npos = std::string::npos;

bool has(const std::string& text, const char* keyword) {
    return text.find(keyword) != npos;
}

// Query results keep the line ends around their field; a box shows the value without them.
std::string shown(const std::string& text) {
    return trimSpaces(trimNonPrintable(text));
}

// The lines under a section's heading: the text after the heading word (and its colon),
// split at carriage returns and line feeds, each trimmed; blank lines are left out.
std::vector<std::string> bodyLines(const std::string& section, const char* heading) {
    std::vector<std::string> lines;
    const std::size_t at = section.find(heading);
    if (at == npos)
        return lines;
    std::size_t start = at + std::string_view(heading).size();
    if (start < section.size() && section[start] == ':')
        ++start;
    while (start <= section.size()) {
        std::size_t end = section.find_first_of("\r\n", start);
        if (end == npos)
            end = section.size();
        std::string line = shown(section.substr(start, end - start));
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// An alarm line begins with its keyword: "OUT 3 WARNING" is an output card's line, not an
// input card's, whatever letters follow.
bool startsWith(const std::string& line, const char* keyword) {
    return line.rfind(keyword, 0) == 0;
}

// A heading is an alarm whether or not the reader knows its lines: with none it recognises,
// the lamp is red and the list shows the lines as they came.
AlarmGroupWrite unrecognised(std::vector<std::string> lines) {
    return {kRed, std::move(lines)};
}

AlarmGroupWrite overtempGroup(const std::string& section) {
    if (!has(section, "OVERTEMP"))
        return {kGreen, {"No Overtemp Alarms"}};
    const std::vector<std::string> lines = bodyLines(section, "OVERTEMP");
    AlarmGroupWrite group{kRed, {}};
    // One row per card keyword, in this order whatever the order of the lines.
    for (const char* keyword : {"IN", "OUT", "MAT", "POW"}) {
        const auto it = std::find_if(lines.begin(), lines.end(), [keyword](const std::string& l) {
            return startsWith(l, keyword);
        });
        if (it != lines.end())
            group.rows.push_back(*it);
    }
    auto any = [&lines](const char* keyword) {
        return std::any_of(lines.begin(), lines.end(),
                           [keyword](const std::string& l) { return startsWith(l, keyword); });
    };
    if (any("MFC"))
        group.rows.emplace_back("Matrix Frame Controller Card");
    if (any("MON"))
        group.rows.emplace_back("Output Monitor Card");
    return group.rows.empty() ? unrecognised(lines) : group;
}

AlarmGroupWrite powerGroup(const std::string& section) {
    if (!has(section, "POWER:"))
        return {kGreen, {"No Power Alarms"}};
    const std::vector<std::string> lines = bodyLines(section, "POWER");
    // One power alarm is listed: the first supply line, else the first line there is.
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return startsWith(l, "PWR"); });
    if (it != lines.end())
        return {kRed, {*it}};
    return unrecognised(lines.empty() ? lines : std::vector<std::string>{lines.front()});
}

AlarmGroupWrite fanGroup(const std::string& section) {
    if (!has(section, "FAN:"))
        return {kGreen, {"No Fan Alarms"}};
    const std::vector<std::string> lines = bodyLines(section, "FAN");
    AlarmGroupWrite group{kRed, {}};
    for (const std::string& line : lines)
        if (startsWith(line, "PWR"))
            group.rows.push_back(line);
    return group.rows.empty() ? unrecognised(lines) : group;
}

} // namespace

AlarmWrites parseAlarms(const std::string& alarmText) {
    if (alarmText.empty())
        return {{kGreen, {"No Overtemp Alarms"}},
                {kGreen, {"No Power Alarms"}},
                {kGreen, {"No Fan Alarms"}}};
    // The over-temperature section runs up to the first of the other two headings.
    const std::size_t power = alarmText.find("POWER:");
    const std::size_t fan = alarmText.find("FAN:");
    const std::string overtemp = alarmText.substr(0, std::min(power, fan));
    const std::string powerSection =
        power == npos ? std::string() : alarmText.substr(power, fan > power ? fan - power : npos);
    const std::string fanSection =
        fan == npos ? std::string() : alarmText.substr(fan, power > fan ? power - fan : npos);
    return {overtempGroup(overtemp), powerGroup(powerSection), fanGroup(fanSection)};
}

} // namespace tessivar
