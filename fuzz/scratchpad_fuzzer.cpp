// Feeds arbitrary files to the scratchpad reader on grids of every size, then checks what it
// took: only outputs of the grid, only inputs a take can send, and a file written from the
// loaded grid reads back to the same grid.

#include "switching/ScratchpadFile.h"
#include "switching/SwitchGrid.h"
#include "views/SpreadGrid.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace tessivar;

void require(bool condition) {
    if (!condition)
        std::abort();
}

// The grid after a clean read, as the panel loads it.
void load(SpreadGrid& grid, const ScratchRead& read, std::int16_t first) {
    clearScratch(grid);
    for (const ScratchLine& line : read.entries) {
        const int row = line.output - first + 1;
        if (line.kind == ScratchLine::Kind::Route)
            grid.setText(kColScratch, row, std::to_string(line.input));
        else
            grid.setText(kColSync2, row, "1");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const auto first = data.ConsumeIntegralInRange<std::int16_t>(1, 40);
    const auto rows = data.ConsumeIntegralInRange<int>(1, 40);
    const auto last = static_cast<std::int16_t>(first + rows - 1);
    const std::string text = data.ConsumeRemainingBytesAsString();

    const ScratchRead read = readScratchText(text, first, last);
    for (const ScratchLine& line : read.entries) {
        require(line.output >= first && line.output <= last);
        require(line.kind == ScratchLine::Kind::Sync || line.input > 0);
    }
    if (!read.valid)
        return 0;

    SpreadGrid grid;
    buildSwitchGrid(grid, first, rows);
    load(grid, read, first);
    const std::string written = scratchBody(grid, kColScratch);
    const ScratchRead again = readScratchText(written, first, last);
    require(again.valid);
    SpreadGrid reloaded;
    buildSwitchGrid(reloaded, first, rows);
    load(reloaded, again, first);
    for (int row = 1; row <= rows; ++row) {
        require(grid.text(kColScratch, row) == reloaded.text(kColScratch, row));
        require(grid.checked(kColSync2, row) == reloaded.checked(kColSync2, row));
    }
    return 0;
}
