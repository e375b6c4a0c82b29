/*
 * Builds the matrix card window on CardFrame around a core matrix card object made from the window
 * context: a left column with a three-rail and a four-rail panel, four value boxes and the
 * buttons, and a right column with the temperature. load lets the core read the card, then shows
 * one of the two panels and renders.
 */
#include "ui/frmMatrixCard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

std::unique_ptr<CardWindowCore> makeCore(WindowContext& c) {
    return std::make_unique<tessivar::frmMatrixCard>(c.inventory, c.commands, c.prompt,
                                                     CardFrame::voltages(c), c.selectedCardNumber);
}

} // namespace

frmMatrixCard::frmMatrixCard(WindowContext& context)
    : CardFrame(context, makeCore(context)), card_(static_cast<tessivar::frmMatrixCard*>(&core())) {
    QVBoxLayout* left = newColumn();
    frm64x64 = makeRailPanel({2, 1, 3});
    frm64x64->setObjectName(QStringLiteral("frm64x64"));
    frm128x128 = makeRailPanel({2, 1, 3, 4}, QStringLiteral("_128"));
    frm128x128->hide();
    left->addWidget(frm64x64);
    left->addWidget(frm128x128);
    left->addWidget(makeValueBoxes({{"Card Type", "lblType", &lblType},
                                    {"Control Port", "lblCtrlPort", &lblCtrlPort},
                                    {"FPGA SW Rev", "lblFPGA", &lblFPGA},
                                    {"Errors", "lblErrors", &lblErrors}}));
    left->addLayout(makeButtons());
    left->addStretch(1);

    QVBoxLayout* right = newColumn();
    right->addWidget(makeTemperature());
    right->addStretch(1);
    columns()->addStretch(1);
}

void frmMatrixCard::load() {
    core().load();
    // The panel is chosen once, by the sub type the card had at load.
    frm128x128->setVisible(card_->fourRailPanel());
    frm64x64->setVisible(!card_->fourRailPanel());
    render();
}

} // namespace tessivar::ui
