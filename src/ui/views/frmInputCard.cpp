/*
 * Builds the input card window on the common CardFrame: one rail panel in the core's rail order,
 * the common value boxes, and a Signal Presence grid with each input's number, physical input
 * label and signal lamp. render lets CardFrame draw the common parts, then fills every row from
 * the card core. The core numbers inputs from 1 and the widget arrays from 0, so each lookup
 * shifts by one.
 */
#include "ui/views/frmInputCard.h"

#include "ui/controls/Indicators.h"

#include <QGridLayout>
#include <QGroupBox>

namespace tessivar::ui {

frmInputCard::frmInputCard(WindowContext& context)
    : CardFrame(context, tessivar::frmInputCard::cardKind(),
                labelledCard<tessivar::frmInputCard>(context)),
      card_(static_cast<tessivar::frmInputCard*>(&core())) {
    const auto& order = tessivar::frmInputCard::kRailOrder;
    // The rail order is copied into the panel's list, not referenced.
    layOutFrame({makeRailPanel({order.begin(), order.end()})}, cardBoxes());

    auto* presence = new QGroupBox(QStringLiteral("Signal Presence"), this);
    presence->setObjectName(QStringLiteral("fraSignalPresence"));
    auto* grid = new QGridLayout(presence);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(3);
    // The headings share row 0 and sit bottom-aligned, so the two-line "Physical\nInput" heading
    // lines up at the bottom with the one-line headings.
    auto heading = [&](const QString& text, int column) {
        auto* l = new QLabel(text, presence);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        grid->addWidget(l, 0, column, Qt::AlignHCenter | Qt::AlignBottom);
    };
    heading(QStringLiteral("Input"), 0);
    heading(QStringLiteral("Physical\nInput"), 1);
    heading(QStringLiteral("Signal"), 2);
    // Input i+1 goes in grid row i+1 and array slot i: i = 0 is input 1 in row 1.
    for (int i = 0; i < tessivar::frmInputCard::kInputs; ++i) {
        auto* number = new QLabel(QString::number(i + 1), presence);
        lblPhysicalInput[static_cast<std::size_t>(i)] = new QLabel(presence);
        lblPhysicalInput[static_cast<std::size_t>(i)]->setObjectName(
            QStringLiteral("lblPhysicalInput%1").arg(i + 1));
        LED[static_cast<std::size_t>(i)] = new LedIndicator(presence);
        LED[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("LED%1").arg(i + 1));
        grid->addWidget(number, i + 1, 0, Qt::AlignHCenter);
        grid->addWidget(lblPhysicalInput[static_cast<std::size_t>(i)], i + 1, 1, Qt::AlignHCenter);
        grid->addWidget(LED[static_cast<std::size_t>(i)], i + 1, 2, Qt::AlignHCenter);
    }
    addColumn(presence);
}

void frmInputCard::render() {
    CardFrame::render();
    // Input i's lamp is combined with frame().answering, so the lamp also reflects whether the
    // frame responds.
    for (int i = 1; i <= tessivar::frmInputCard::kInputs; ++i) {
        showLamp(LED[static_cast<std::size_t>(i - 1)],
                 lampShown(card_->signalLamp(i), card_->frame().answering));
        // The physical input text is replaced on every render, not only at load.
        lblPhysicalInput[static_cast<std::size_t>(i - 1)]->setText(
            QString::fromStdString(card_->physicalInput(i)));
    }
}

} // namespace tessivar::ui
