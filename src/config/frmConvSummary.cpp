#include "config/frmConvSummary.h"

#include "commands/clsControllerCommands.h"
#include "config/ConverterOptions.h"

#include <limits>

namespace tessivar {

ConvSummaryForm::ConvSummaryForm(clsControllerCommands& commands, std::int16_t card)
    : commands_(commands), card_(card), fpSpreadSum(5, kRows) {
    fpSpreadSum.setColumnHeaders(
        {"Output", "Safe Graticule", "Side Crop", "Focus Mode", "Aspect Ratio"});
    for (int row = 1; row <= kRows; ++row)
        for (int col = kColOutput; col <= kColAspect; ++col)
            fpSpreadSum.setCentred(col, row, true);
}

std::optional<std::int16_t> ConvSummaryForm::outputOfRow(int row) const {
    if (row < 1 || row > kRows)
        return std::nullopt;
    const long n = static_cast<long>(card_ - 1) * kRows + row;
    if (n < 1 || n > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(n);
}

void ConvSummaryForm::fill() {
    fpSpreadSum.setShown(false);
    fpSpreadSum.beginUpdate();
    for (int row = 1; row <= kRows; ++row) {
        const std::optional<std::int16_t> n = outputOfRow(row);
        std::optional<ConverterOptions> options;
        if (n)
            options = readConverterReply(commands_.getConverterCardOptions(*n));
        const ConverterCells cells = converterCells(options);
        fpSpreadSum.setText(kColOutput, row, n ? std::to_string(*n) : "--");
        fpSpreadSum.setText(kColGraticule, row, cells.safeGraticule);
        fpSpreadSum.setText(kColCrop, row, cells.sideCrop);
        fpSpreadSum.setText(kColFocus, row, cells.focusMode);
        fpSpreadSum.setText(kColAspect, row, cells.aspectRatio);
    }
    fpSpreadSum.endUpdate();
    fpSpreadSum.setShown(true);
}

std::optional<std::int16_t> ConvSummaryForm::chooseRow(int row) {
    const std::optional<std::int16_t> n = outputOfRow(row);
    if (n)
        portNumber_ = *n;
    return n;
}

std::string convPortTitle(std::int16_t output) {
    return "Output Port " + std::to_string(output);
}

} // namespace tessivar
