#pragma once
// The output card window: the common frame, the output list (each output's physical number,
// the rate its signal is locked to and the input routed to it), the option card behind the
// card and the button that leads to it.

#include "views/CardFrame.h"

#include <array>
#include <functional>
#include <string>

namespace tessivar {

class frmOutputCard : public CardWindowCore {
public:
    static constexpr int kOutputs = 16;
    // Outputs whose routed input is asked per refresh.
    static constexpr int kRoutesPerRefresh = 5;
    static constexpr std::array<int, 4> kRailOrder{1, 2, 4, 3};
    enum Column { ColOutput = 0, ColPhyOutput, ColLock, ColPhyInput, kColumns };
    static constexpr const char* kConverterSummaryKind = "frmConvSummary";

    frmOutputCard(clsCardInventory& inventory, IFrameCalls& calls, const clsVoltages& voltages,
                  std::int16_t cardNumber);

    static const CardKind& cardKind();

    void load() override;
    void refresh() override;

    // Row 1..16 of the output list.
    const std::string& cell(int row, Column column) const {
        return rows_.at(static_cast<std::size_t>(row - 1)).at(column);
    }
    const std::string& optionCard() const { return optionCard_; }
    // Decided once, at load.
    bool showsOutputOption() const { return showOutputOption_; }
    bool showsConverterOptions() const { return showConverterOptions_; }
    // The output option window opens only for an option card that exists and is valid.
    bool outputOptionAvailable() const { return option_.valid(); }
    // The round robin's next row (0 before the first refresh).
    std::int16_t position() const { return position_; }

    // Told of each route this window read (the output and the input the frame gave), so the
    // other windows that show routes agree with it.
    std::function<void(std::int16_t output, std::int16_t input)> routeRead;
    // A route another window read or switched: this card's row of that output shows it at
    // once; a switch stays marked as sent until a read brings the output back.
    void routeLearnt(std::int16_t output, const std::string& status, bool sent);
    bool routeSent(int row) const { return sent_.at(static_cast<std::size_t>(row - 1)); }

private:
    void showListColumns(const clsQuorvelBoard* r, bool valid);
    void showRoutedInputs(const clsQuorvelBoard* r, bool valid);
    void showOptionCard(const clsQuorvelBoard* r, bool valid);

    clsCardInventory& inventory_;
    const clsVoltages& voltages_;
    CardRef option_;
    std::array<std::array<std::string, kColumns>, kOutputs> rows_{};
    std::array<bool, kOutputs> sent_{};
    std::string optionCard_;
    bool showOutputOption_ = false;
    bool showConverterOptions_ = false;
    std::int16_t position_ = 0;
    bool routesAsked_ = false;
};

} // namespace tessivar
