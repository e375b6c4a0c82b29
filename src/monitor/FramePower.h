#pragma once
// The frame's overall power: what the power summary shows and the trends record.

namespace tessivar {

class clsCardInventory;

// The power category's records after the supplies: the output monitor and two fan controllers.
inline constexpr int kPowerRecordsAfterSupplies = 3;

// The overall power: volts times amps summed in single precision over every valid record of
// the power category, supplies or not.
float overallPowerWatts(const clsCardInventory& inventory);

} // namespace tessivar
