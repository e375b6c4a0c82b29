// Feeds arbitrary files to the names reader for frames of every size, then checks what it
// took: only numbers of the frame, only names every window can show, nothing at all with an
// error, and a table written back out reads back to the same table.

#include "switching/PortNames.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const auto highest = data.ConsumeIntegralInRange<std::int16_t>(1, 4096);
    const PortKind kind = data.ConsumeBool() ? PortKind::Input : PortKind::Output;
    const std::string text = data.ConsumeRemainingBytesAsString();

    const NamesCsv read = parseNamesCsv(text, kind, highest);
    if (read.error) {
        require(read.names.empty());
        require(read.error->line >= 1 && !read.error->message.empty());
        return 0;
    }
    for (const auto& [number, name] : read.names) {
        require(number >= 1 && number <= highest);
        require(!name.empty() && !nameProblem(name));
    }
    const NamesCsv again = parseNamesCsv(formatNamesCsv(read.names), kind, highest);
    require(!again.error);
    require(again.names == read.names);
    return 0;
}
