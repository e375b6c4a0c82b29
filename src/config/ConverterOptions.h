#pragma once
// The four options an HD-to-SD converter keeps per frame output, the text that sets them
// ("AS " + output + ",S+,C-,4+,F-") and the reading of the controller's answer to "AS " +
// output. The range, summary and port windows all go through here.

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

struct ConverterOptions {
    bool safeGraticule = false;
    bool sideCrop = false;
    bool aspect4to3 = false; // 16:9 when false
    bool focusMode = false;
    bool operator==(const ConverterOptions&) const = default;
};

// output + ",S±,C±,4±,F±": the option text doSetConverterCardOptions sends after "AS ".
std::string converterOptionText(int output, const ConverterOptions& options);
// The options alone, as that text writes them: "S+,C-,4+,F-".
std::string converterOptionFields(const ConverterOptions& options);

// Reads a reply to "AS " + output. Nothing when it holds no capital "S" (no converter
// options to show). The fields are searched in the order S, C, 4, F, each after the one
// before; a field that is missing reads as off (16:9 for the aspect ratio) and the search for
// the next one goes on from the same place. A leading echo of the query is skipped, so its
// "S" is never taken for the graticule's.
std::optional<ConverterOptions> readConverterReply(const std::string& reply);

// What the summary shows for one output: "ON"/"OFF" three times and "4:3"/"16:9", or "--" in
// every column when the reply could not be read.
struct ConverterCells {
    std::string safeGraticule;
    std::string sideCrop;
    std::string focusMode;
    std::string aspectRatio;
};
ConverterCells converterCells(const std::optional<ConverterOptions>& options);

} // namespace tessivar
