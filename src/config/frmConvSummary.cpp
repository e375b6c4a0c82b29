/*
 * Fills a 16-row grid with the converter options of one output card's outputs, and remembers which
 * output a chosen row stands for. fill works out each row's output on the window's side, asks the
 * frame for all of them in one call, and writes the answers into the grid in the reply.
 * fillsUnderWay_ counts fills not yet answered, so the grid is shown again only when the last one
 * lands. outputOfRow is the only place rows become outputs, and both fill and chooseRow rely on
 * it.
 */
#include "config/frmConvSummary.h"

#include "commands/clsControllerCommands.h"
#include "config/ConverterOptions.h"

#include <array>
#include <limits>

namespace tessivar {

ConvSummaryForm::ConvSummaryForm(IFrameCalls& calls, std::int16_t card)
    : calls_(calls), card_(card), fpSpreadSum(5, kRows) {
    fpSpreadSum.setColumnHeaders(
        {"Output", "Safe Graticule", "Side Crop", "Focus Mode", "Aspect Ratio"});
    for (int row = 1; row <= kRows; ++row)
        for (int col = kColOutput; col <= kColAspect; ++col)
            fpSpreadSum.setCentred(col, row, true);
}

std::optional<std::int16_t> ConvSummaryForm::outputOfRow(int row) const {
    if (row < 1 || row > kRows)
        return std::nullopt;
    // For card 2, row 3 this gives (2-1)*16+3 = 19. The sum is done in long so that a large card
    // number cannot overflow before the 16-bit check. For card 0, row 16 gives 0, which the n < 1
    // test refuses.
    const long n = static_cast<long>(card_ - 1) * kRows + row;
    if (n < 1 || n > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(n);
}

void ConvSummaryForm::fill() {
    using Outputs = std::array<std::optional<std::int16_t>, kRows>;
    using Answers = std::array<std::optional<ConverterOptions>, kRows>;
    Outputs outputs;
    for (int row = 1; row <= kRows; ++row)
        outputs[static_cast<std::size_t>(row - 1)] = outputOfRow(row);
    // This is a count rather than a flag. If fill runs again before the first answer arrives, the
    // earlier reply must not show the grid while the later one is still pending.
    ++fillsUnderWay_;
    fpSpreadSum.setShown(false);
    callFrame(
        calls_,
        [outputs](FrameAccess& f) {
            Answers answers;
            // goOn is asked only between queries, so the first row with an output is always
            // queried. Once goOn says no, the later rows keep no answer.
            bool first = true;
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                if (!outputs[i])
                    continue;
                // A link that went leaves the rest unread ("--").
                if (!first && !f.goOn())
                    break;
                first = false;
                answers[i] = readConverterReply(f.commands.getConverterCardOptions(*outputs[i]));
            }
            return answers;
        },
        [this, outputs](const Answers& answers) {
            fpSpreadSum.beginUpdate();
            for (int row = 1; row <= kRows; ++row) {
                const auto i = static_cast<std::size_t>(row - 1);
                // converterCells turns a missing answer into the cells the row shows. The output
                // column comes from outputs, so a row whose answer is missing still shows its
                // output number.
                const ConverterCells cells = converterCells(answers[i]);
                fpSpreadSum.setText(kColOutput, row,
                                    outputs[i] ? std::to_string(*outputs[i]) : "--");
                fpSpreadSum.setText(kColGraticule, row, cells.safeGraticule);
                fpSpreadSum.setText(kColCrop, row, cells.sideCrop);
                fpSpreadSum.setText(kColFocus, row, cells.focusMode);
                fpSpreadSum.setText(kColAspect, row, cells.aspectRatio);
            }
            fpSpreadSum.endUpdate();
            if (--fillsUnderWay_ == 0)
                fpSpreadSum.setShown(true);
        });
}

std::optional<std::int16_t> ConvSummaryForm::chooseRow(int row) {
    const std::optional<std::int16_t> n = outputOfRow(row);
    // A row that stands for no output leaves the previous port number unchanged.
    if (n)
        portNumber_ = *n;
    return n;
}

std::string convSummaryTitle(std::int16_t card) {
    // A card numbered below 1 gets the bare title, without a card suffix.
    if (card < 1)
        return kConvSummaryTitle;
    return std::string(kConvSummaryTitle) + " - Output Card " + std::to_string(card);
}

std::string convPortTitle(std::int16_t output) {
    return "Output Port " + std::to_string(output);
}

} // namespace tessivar
