#pragma once
// The power supply summary, without widgets: one grid row per supply with its fans, output
// power, current, voltage and temperature, and the frame's overall output power. The output
// monitor and the two fan controllers (the category's last three records) have no row but
// count towards the overall power.

#include "views/SpreadGrid.h"
#include "views/frmSummary.h"

#include "monitor/FramePower.h"

#include <cstdint>
#include <string>

namespace tessivar {

class clsCardInventory;
class clsQuorvelBoard;

inline constexpr int kPowerSummaryRows = 16;

// A value as the pattern "##0.00" shows it, in hundredths (halves away from zero).
std::int64_t hundredthsOf(float value);
// "##0.00": at least one integer digit and always two decimals.
std::string twoDecimals(float value);
// A supply's output power in whole watts, from the voltage and current as their columns show
// them (two decimals each), the product rounded with halves to the even neighbour.
std::int64_t supplyPowerWatts(float volts, float amps);
// "#0" followed by " W".
std::string wattsText(std::int64_t watts);
// It as the label shows it: "#0" rounds halves away from zero.
std::string overallPowerText(const clsCardInventory& inventory);

// The supplies a power category of `records` records has rows for.
int supplyRows(int records);

class frmPowerSummary {
public:
    frmPowerSummary(const clsCardInventory& inventory, CardWindowOpener opener);
    frmPowerSummary(const frmPowerSummary&) = delete;
    frmPowerSummary& operator=(const frmPowerSummary&) = delete;

    SpreadGrid& fpSpreadSum() { return grid_; }
    const SpreadGrid& fpSpreadSum() const { return grid_; }
    const std::string& lblOverallPower() const { return overallPower_; }

    // Every supply's row, then the overall power.
    void refresh();
    void setHealth(SummaryHealth health) { health_ = health; }

    // One row: nothing when row exceeds the category's record count.
    void displaySummaryListEntry(const clsQuorvelBoard* record, int row, int records);

private:
    void rowActivated(int row);

    const clsCardInventory& inventory_;
    CardWindowOpener opener_;
    SpreadGrid grid_;
    std::string overallPower_;
    int filledRows_ = 0;
    SummaryHealth health_;
};

} // namespace tessivar
