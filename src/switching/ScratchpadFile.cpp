/*
 * Turns the switch grid into scratchpad text, and reads that text back into a list of entries
 * without touching any grid. scratchBody writes one SYN line for every row, plus an SWX line where
 * the source cell holds a route. readScratchText runs each line through parseScratchLine. It
 * either keeps the useful entries in file order or stops at the first malformed line.
 */
#include "switching/ScratchpadFile.h"

#include "common/FileSystem.h"
#include "link/modUtilities.h"
#include "switching/FieldNumber.h"
#include "switching/SwitchGrid.h"
#include "views/SpreadGrid.h"

namespace tessivar {

std::string scratchHeaderLine(const std::string& shortDate, const std::string& timeOfDay) {
    return kScratchHeaderStart + shortDate + ", " + timeOfDay;
}

std::string scratchBody(const SpreadGrid& grid, int sourceCol) {
    std::string body;
    for (int row = 1; row <= grid.maxRows(); ++row) {
        const std::string output = grid.text(kColOutput, row);
        // The flag is 1 only when the Sync2 cell text is exactly "1"; any other text writes 0.
        body += "SYN," + output + "," + (grid.text(kColSync2, row) == "1" ? "1" : "0") + "\r\n";
        const auto input = fieldInt16(grid.text(sourceCol, row));
        if (input && *input > 0)
            body += "SWX," + output + "," + std::to_string(*input) + ",1\r\n";
    }
    return body;
}

ScratchLine parseScratchLine(const std::string& line, std::int16_t firstOutput,
                             std::int16_t lastOutput) {
    if (line.empty() || line.front() == '#')
        return {};
    std::string rest = line;
    const std::vector<std::string> fields = splitCommaList(rest);
    if (fields.size() < 2)
        return {ScratchLine::Kind::Invalid};
    // An SWX or SYN keyword with only two fields falls into Ignored on the next check, because
    // only lines of fewer than two fields are Invalid.
    const bool route = fields[0] == "SWX";
    if ((!route && fields[0] != "SYN") || fields.size() < 3)
        return {};
    const auto output = fieldInt16(fields[1]);
    if (!output || *output < firstOutput || *output > lastOutput)
        return {};
    const auto value = fieldInt16(fields[2]);
    if (route) {
        if (!value || *value <= 0)
            return {};
        return {ScratchLine::Kind::Route, *output, *value};
    }
    // A line such as SYN,5,0 is Ignored, so the reader never yields an entry that clears a sync
    // mark.
    if (!value || *value != 1)
        return {};
    return {ScratchLine::Kind::Sync, *output, 0};
}

ScratchRead readScratchText(const std::string& text, std::int16_t firstOutput,
                            std::int16_t lastOutput) {
    ScratchRead read;
    for (const std::string& line : splitLines(text)) {
        const ScratchLine parsed = parseScratchLine(line, firstOutput, lastOutput);
        if (parsed.kind == ScratchLine::Kind::Invalid) {
            read.valid = false;
            return read;
        }
        if (parsed.kind != ScratchLine::Kind::Ignored)
            read.entries.push_back(parsed);
    }
    return read;
}

} // namespace tessivar
