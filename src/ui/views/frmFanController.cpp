/*
 * Builds the fan controller card window on the common CardFrame: a Controller group with the
 * active and fan voltage error lamps, the common value boxes without the first one, and a Fan
 * Status grid with one lamp per fan. render lets CardFrame draw the common parts first, then sets
 * each fan lamp from the card core together with whether the frame answers, and sets the two
 * controller lamps straight from the core.
 */
#include "ui/views/frmFanController.h"

#include "ui/controls/Indicators.h"

#include <QGridLayout>
#include <QGroupBox>

namespace tessivar::ui {

// Base classes are built before members, so core() already exists when card_ is set from it.
frmFanController::frmFanController(WindowContext& context)
    : CardFrame(context, tessivar::frmFanController::cardKind(),
                unlabelledCard<tessivar::frmFanController>(context)),
      card_(static_cast<tessivar::frmFanController*>(&core())) {
    auto* state = new QGroupBox(QStringLiteral("Controller"), this);
    auto* stateGrid = new QGridLayout(state);
    Active = new LedIndicator(state);
    Active->setObjectName(QStringLiteral("Active"));
    Error = new LedIndicator(state);
    Error->setObjectName(QStringLiteral("Error"));
    stateGrid->addWidget(Active, 0, 0);
    stateGrid->addWidget(new QLabel(QStringLiteral("Card Active"), state), 0, 1);
    stateGrid->addWidget(Error, 1, 0);
    stateGrid->addWidget(new QLabel(QStringLiteral("Fan Voltage Error"), state), 1, 1);
    stateGrid->setColumnStretch(1, 1);
    std::vector<Box> boxes = cardBoxes();
    // erase(begin()) on an empty vector is undefined, so this relies on cardBoxes() returning at
    // least one box.
    boxes.erase(boxes.begin()); // no card type
    layOutFrame({state}, boxes);

    auto* fans = new QGroupBox(QStringLiteral("Fan Status"), this);
    fans->setObjectName(QStringLiteral("fraFanStatus"));
    auto* grid = new QGridLayout(fans);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    // The headings take grid row 0, which is why fan rows start at row 1.
    for (const auto& [text, column] : {std::pair{"Fan", 0}, std::pair{"Status", 1}}) {
        auto* heading = new QLabel(QString::fromUtf8(text), fans);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        grid->addWidget(heading, 0, column, Qt::AlignHCenter);
    }
    // Fan n goes in grid row n and array slot n-1: fan 3 is Status[2] in row 3.
    for (int fan = 1; fan <= tessivar::frmFanController::kFans; ++fan) {
        auto& lamp = Status[static_cast<std::size_t>(fan - 1)];
        lamp = new LedIndicator(fans);
        lamp->setObjectName(QStringLiteral("Status%1").arg(fan));
        grid->addWidget(new QLabel(QString::number(fan), fans), fan, 0, Qt::AlignHCenter);
        grid->addWidget(lamp, fan, 1, Qt::AlignHCenter);
    }
    addColumn(fans);
}

void frmFanController::render() {
    CardFrame::render();
    for (int fan = 1; fan <= tessivar::frmFanController::kFans; ++fan)
        showLamp(Status[static_cast<std::size_t>(fan - 1)],
                 lampShown(card_->fanLamp(fan), card_->frame().answering));
    showLamp(Active, card_->activeLamp());
    showLamp(Error, card_->errorLamp());
}

} // namespace tessivar::ui
