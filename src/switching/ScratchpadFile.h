#pragma once
// The scratchpad file format: a header line, then per grid row a sync line and, when the row
// holds a route, a route line. Pure text work, so the writer, the reader and the fuzzer share
// it without a panel.
//
//   #Scratchpad File for ZVK utility,  created: <short date>, <time>
//   SYN,<output>,<0|1>
//   SWX,<output>,<input>,1
//
// Lines end with CR LF; the reader takes CR LF, LF and CR alike.

#include <cstdint>
#include <string>
#include <vector>

namespace tessivar {

class SpreadGrid;

inline constexpr const char* kScratchHeaderStart = "#Scratchpad File for ZVK utility,  created: ";

std::string scratchHeaderLine(const std::string& shortDate, const std::string& timeOfDay);

// The SYN and SWX lines of every row of the switch panel's grid, the route taken from
// sourceCol (the Status or the Scratch column). A source that is not a positive number that
// fits a 16-bit field gives no route line.
std::string scratchBody(const SpreadGrid& grid, int sourceCol);

// What one line of a file means to the reader.
struct ScratchLine {
    enum class Kind { Ignored, Invalid, Route, Sync };
    Kind kind = Kind::Ignored;
    std::int16_t output = 0;
    std::int16_t input = 0; // routes only
    bool operator==(const ScratchLine&) const = default;
};

// Comments, unknown and lower-case keywords, routes to outputs outside first..last, inputs
// that are not positive, sync flags other than 1, numbers that do not fit a 16-bit field and
// route or sync lines of fewer than three fields are Ignored; a line of fewer than two
// fields is Invalid.
ScratchLine parseScratchLine(const std::string& line, std::int16_t firstOutput,
                             std::int16_t lastOutput);

// A whole file read before anything is applied: the routes and sync marks in file order, or
// invalid at the first invalid line (entries then holds what came before it).
struct ScratchRead {
    bool valid = true;
    std::vector<ScratchLine> entries;
};
ScratchRead readScratchText(const std::string& text, std::int16_t firstOutput,
                            std::int16_t lastOutput);

} // namespace tessivar
