/*
 * Keeps, for the current frame, the set of protected outputs and stores it as a compact number
 * list. formatNumberList and parseNumberList turn the set into text such as "3,7,12-15" and back;
 * parseNumberList skips items it cannot read rather than failing. outputListText and
 * skippedOutputsMessage turn a list of outputs into text for the operator, with names beside
 * single outputs. ProtectedOutputs reads its set in setFrame and writes it back after each
 * setProtected, both times only when a frame is set.
 */
#include "switching/ProtectedOutputs.h"

#include "common/SettingsStore.h"
#include "switching/PortNames.h"

#include <cctype>

namespace tessivar {

namespace {

// Runs of consecutive numbers, in order.
std::vector<std::pair<int, int>> runsOf(const std::set<std::int16_t>& numbers) {
    // The set is already in ascending order, so one pass is enough: {3,4,5,9} gives (3,5) and
    // (9,9).
    std::vector<std::pair<int, int>> runs;
    for (std::int16_t n : numbers) {
        if (!runs.empty() && runs.back().second + 1 == n)
            runs.back().second = n;
        else
            runs.emplace_back(n, n);
    }
    return runs;
}

std::optional<int> positiveNumber(const std::string& text) {
    // At most five digits, so stoi cannot overflow; "000001" is refused by its length even though
    // its value is 1.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    const int value = std::stoi(text);
    if (value < 1 || value > 32767)
        return std::nullopt;
    return value;
}

} // namespace

// {3,7,12,13,14,15} gives "3,7,12-15"; an empty set gives an empty text.
std::string formatNumberList(const std::set<std::int16_t>& numbers) {
    std::string text;
    for (const auto& [first, last] : runsOf(numbers)) {
        if (!text.empty())
            text += ",";
        text += std::to_string(first);
        if (last > first)
            text += "-" + std::to_string(last);
    }
    return text;
}

std::set<std::int16_t> parseNumberList(const std::string& text) {
    std::set<std::int16_t> numbers;
    std::size_t start = 0;
    // The test uses <= so the text after the last comma is still read; an empty text yields one
    // empty item, which is skipped.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string item;
        // Only spaces are removed, so "12 - 15" reads as 12-15, but a tab makes the item
        // unreadable.
        for (std::size_t i = start; i < comma; ++i)
            if (text[i] != ' ')
                item += text[i];
        start = comma + 1;
        // "12-15" splits at the dash. "-5" has an empty first part and "15-12" runs backwards;
        // both are skipped.
        const std::size_t dash = item.find('-');
        const auto first = positiveNumber(item.substr(0, dash));
        const auto last = dash == std::string::npos ? first : positiveNumber(item.substr(dash + 1));
        if (!first || !last || *last < *first)
            continue;
        // n is an int, so the loop can end after 32767 without an int16 counter wrapping.
        for (int n = *first; n <= *last; ++n)
            numbers.insert(static_cast<std::int16_t>(n));
    }
    return numbers;
}

std::string outputListText(const std::vector<std::int16_t>& listed, const PortNames* names) {
    // At most 12 runs are listed; a run covers any number of outputs, so 40 outputs in one range
    // take up a single place.
    constexpr std::size_t kShown = 12;
    // The set drops duplicates and sorts the list, so {7,3,3} shows as "3, 7".
    const std::set<std::int16_t> outputs(listed.begin(), listed.end());
    const auto runs = runsOf(outputs);
    std::string list;
    for (std::size_t i = 0; i < runs.size() && i < kShown; ++i) {
        const auto [first, last] = runs[i];
        if (!list.empty())
            list += ", ";
        list += std::to_string(first);
        if (last > first) {
            list += "-" + std::to_string(last);
        } else if (names) {
            if (const std::string& name = names->name(PortKind::Output, first); !name.empty())
                list += " (" + name + ")";
        }
    }
    // Twenty runs show the first 12 followed by " and 8 more".
    if (runs.size() > kShown)
        list += " and " + std::to_string(runs.size() - kShown) + " more";
    return list;
}

std::string skippedOutputsMessage(const std::vector<std::int16_t>& skipped, const PortNames* names,
                                  const std::string& what) {
    return "Protected outputs " + what + ":\r" + outputListText(skipped, names);
}

void ProtectedOutputs::setFrame(const std::string& frameKey) {
    frame_ = frameKey;
    outputs_.clear();
    // With no frame key the set stays empty and the store is not read.
    if (!frame_.empty())
        outputs_ = parseNumberList(store_.get(kSection, frame_, ""));
    changed.notify();
}

void ProtectedOutputs::setProtected(const std::vector<std::int16_t>& outputs, bool on) {
    for (std::int16_t o : outputs) {
        // Numbers below 1 are ignored; duplicates are harmless because the set holds each output
        // once.
        if (o < 1)
            continue;
        if (on)
            outputs_.insert(o);
        else
            outputs_.erase(o);
    }
    // The set is still changed in memory with no frame set, but it is only written when there is a
    // key to file it under.
    if (!frame_.empty())
        store_.write(kSection, frame_, formatNumberList(outputs_));
    changed.notify();
}

} // namespace tessivar
