#pragma once
// The matrix card window: the common frame with one of two rail panels, chosen once at load
// by the card's sub type. The large HD matrix cards report a fan on their fourth rail, whose
// flag reads the other way round.

#include "views/CardFrame.h"

#include <string>
#include <vector>

namespace tessivar {

class frmMatrixCard : public CardWindowCore {
public:
    frmMatrixCard(clsCardInventory& inventory, IFrameCalls& calls, const clsVoltages& voltages,
                  std::int16_t cardNumber);

    static const CardKind& cardKind();
    // The sub types that get the four-rail panel.
    static bool hasFourRails(const std::string& subType);

    void load() override;
    void refresh() override;

    // Chosen at load and kept.
    bool fourRailPanel() const { return fourRails_; }
    // Rail lamps of the shown panel from left to right.
    std::vector<int> railOrder() const { return railOrderOf(fourRails_); }
    static std::vector<int> railOrderOf(bool fourRails);

private:
    const clsVoltages& voltages_;
    bool fourRails_ = false;
};

} // namespace tessivar
