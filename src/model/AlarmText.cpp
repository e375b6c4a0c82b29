#include "model/AlarmText.h"

#include "link/modUtilities.h"

#include <algorithm>

namespace tessivar {

namespace {

constexpr auto npos = std::string::npos;

bool has(const std::string& text, const char* keyword) {
    return text.find(keyword) != npos;
}

// The text from a 0-based index on; empty when the index lies beyond it.
std::string from(const std::string& text, std::size_t at) {
    return at < text.size() ? text.substr(at) : std::string();
}

// Query results keep the line ends around their field; a box shows the value without them.
std::string shown(const std::string& text) {
    return trimSpaces(trimNonPrintable(text));
}

struct Cut {
    std::string entry;
    std::string rest;
};

// The keyword's own line (the one holding its first occurrence, bounded by carriage returns
// or line feeds) as an entry, and the text without that line.
Cut takeLine(const std::string& rest, std::size_t keywordAt) {
    const std::size_t breakBefore =
        keywordAt == 0 ? npos : rest.find_last_of("\r\n", keywordAt - 1);
    const std::size_t begin = breakBefore == npos ? 0 : breakBefore + 1;
    std::size_t end = rest.find_first_of("\r\n", keywordAt);
    std::size_t after = rest.size();
    if (end == npos) {
        end = rest.size();
    } else {
        after = end + 1;
        if (rest[end] == '\r' && after < rest.size() && rest[after] == '\n')
            ++after;
    }
    return {shown(rest.substr(begin, end - begin)),
            trimSpaces(rest.substr(0, begin) + from(rest, after))};
}

// The entry for a keyword the rest holds, and the rest after it. In the layout the controller
// sends, the keyword opens the first line: the entry is the first (line end - keyword
// position) characters and the next line starts nextLine characters past the carriage return.
// A keyword beyond the first line end, or one with no line end after it, gives its own line
// instead and only that line leaves the rest, so the lines before it stay for the keywords
// still to come; either way the rest gets shorter, so a walk over it ends.
Cut cutEntry(const std::string& rest, const char* keyword, std::size_t nextLine) {
    const std::size_t k = rest.find(keyword);
    if (k == npos)
        return {};
    const std::size_t lineEnd = rest.find('\r');
    if (lineEnd != npos && k < lineEnd)
        return {rest.substr(0, lineEnd - k), trimSpaces(from(rest, lineEnd + nextLine))};
    return takeLine(rest, k);
}

AlarmGroupWrite overtempGroup(const std::string& section) {
    if (!has(section, "OVERTEMP"))
        return {kGreen, {"No Overtemp Alarms"}};
    AlarmGroupWrite group{kRed, {}};
    // Past the heading line "OVERTEMP:" and its line end.
    std::string rest = trimSpaces(from(section, 11));
    for (const char* keyword : {"IN", "OUT", "MAT", "POW"}) {
        if (!has(rest, keyword))
            continue;
        Cut cut = cutEntry(rest, keyword, 4);
        group.rows.push_back(std::move(cut.entry));
        rest = std::move(cut.rest);
    }
    if (has(rest, "MFC"))
        group.rows.emplace_back("Matrix Frame Controller Card");
    if (has(rest, "MON"))
        group.rows.emplace_back("Output Monitor Card");
    return group;
}

AlarmGroupWrite powerGroup(const std::string& section) {
    if (!has(section, "POWER:"))
        return {kGreen, {"No Power Alarms"}};
    // Past "POWER:", its line end and the next line's indent. One power alarm is listed.
    const std::string rest = trimSpaces(from(section, 9));
    if (has(rest, "PWR"))
        return {kRed, {cutEntry(rest, "PWR", 2).entry}};
    return {kRed, {rest.substr(0, rest.find('\r'))}};
}

AlarmGroupWrite fanGroup(const std::string& section) {
    if (!has(section, "FAN:"))
        return {kGreen, {"No Fan Alarms"}};
    std::string rest = trimSpaces(from(section, section.find(':') + 3));
    // A heading without entries leaves the LED and the list as they were.
    AlarmGroupWrite group;
    while (has(rest, "PWR")) {
        group.led = kRed;
        Cut cut = cutEntry(rest, "PWR", 2);
        group.rows.push_back(std::move(cut.entry));
        rest = std::move(cut.rest);
    }
    return group;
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
