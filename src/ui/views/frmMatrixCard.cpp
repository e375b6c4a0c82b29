#include "ui/views/frmMatrixCard.h"

#include <QGroupBox>

namespace tessivar::ui {

frmMatrixCard::frmMatrixCard(WindowContext& context)
    : CardFrame(context, tessivar::frmMatrixCard::cardKind(),
                labelledCard<tessivar::frmMatrixCard>(context)),
      card_(static_cast<tessivar::frmMatrixCard*>(&core())) {
    frm64x64 = makeRailPanel(tessivar::frmMatrixCard::railOrderOf(false));
    frm64x64->setObjectName(QStringLiteral("frm64x64"));
    frm128x128 = makeRailPanel(tessivar::frmMatrixCard::railOrderOf(true), QStringLiteral("_128"));
    frm128x128->hide();
    layOutFrame({frm64x64, frm128x128}, cardBoxes());
}

void frmMatrixCard::load() {
    core().load();
    // The panel is chosen once, by the sub type the card had at load.
    frm128x128->setVisible(card_->fourRailPanel());
    frm64x64->setVisible(!card_->fourRailPanel());
    render();
}

} // namespace tessivar::ui
