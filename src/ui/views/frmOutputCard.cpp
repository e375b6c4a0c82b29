/*
 * Builds the output card window on the common CardFrame: one rail panel, the common value boxes
 * plus an option card box, two hidden option buttons and a sixteen-row output table. The core
 * decides at load which option button to show, and render fills every table cell from the core,
 * adding port names, the protected colour and a sent marker. The card's route readings reach the
 * shared routing state through routeRead. Routes that news from the routing state reports go back
 * to the core through routeLearnt, except while this window is itself telling.
 */
#include "ui/views/frmOutputCard.h"

#include "config/frmConvSummary.h"
#include "switching/RoutingState.h"
#include "switching/SwitchGrid.h"
#include "ui/base/FrameWindows.h"
#include "ui/base/mdiMain.h"
#include "ui/controls/Indicators.h"
#include "views/frmOutputOption.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

frmOutputCard::frmOutputCard(WindowContext& context)
    : CardFrame(context, tessivar::frmOutputCard::cardKind(),
                labelledCard<tessivar::frmOutputCard>(context)),
      card_(static_cast<tessivar::frmOutputCard*>(&core())) {
    const auto& order = tessivar::frmOutputCard::kRailOrder;
    // The card's common boxes are copied so the option card box can be added for this card only.
    std::vector<Box> boxes = cardBoxes();
    boxes.push_back({"Option Card", "lblOptionCard", &lblOptionCard});
    // layOutFrame returns the button row, which the option buttons join below.
    QHBoxLayout* buttons = layOutFrame({makeRailPanel({order.begin(), order.end()})}, boxes);
    // Both option buttons sit at one place; at most one of them is shown.
    btnOutputOption = new QPushButton(QStringLiteral("Output Option"), this);
    btnOutputOption->setObjectName(QStringLiteral("btnOutputOption"));
    btnConverterOptions = new QPushButton(QStringLiteral("Converter Options"), this);
    btnConverterOptions->setObjectName(QStringLiteral("btnConverterOptions"));
    // Both start hidden; load shows at most the one the core asks for.
    btnOutputOption->hide();
    btnConverterOptions->hide();
    // Inserting at count()-1 places each button before the row's last entry: with three entries
    // the first button goes in at index 2.
    buttons->insertWidget(buttons->count() - 1, btnOutputOption);
    buttons->insertWidget(buttons->count() - 1, btnConverterOptions);
    connect(btnOutputOption, &QPushButton::clicked, this,
            [this] { guarded([this] { openOutputOption(); }); });
    connect(btnConverterOptions, &QPushButton::clicked, this,
            [this] { guarded([this] { openConverterOptions(); }); });

    auto* outputData = new QGroupBox(QStringLiteral("Output Data"), this);
    outputData->setObjectName(QStringLiteral("fraOutputData"));
    auto* dataLayout = new QVBoxLayout(outputData);
    fpListOutCardSigLock =
        new MultiColumnList({QStringLiteral("Output"), QStringLiteral("PhyOutput"),
                             QStringLiteral("Lock"), QStringLiteral("PhyInput")},
                            outputData);
    fpListOutCardSigLock->setObjectName(QStringLiteral("fpListOutCardSigLock"));
    // The table has one row per output, fixed from the start; render only sets the cells.
    fpListOutCardSigLock->setRowCount(tessivar::frmOutputCard::kOutputs);
    fpListOutCardSigLock->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fpListOutCardSigLock->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fpListOutCardSigLock->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int rowHeight = fpListOutCardSigLock->verticalHeader()->defaultSectionSize();
    // Header height plus every row plus 4 pixels, so all outputs show with both scroll bars turned
    // off.
    fpListOutCardSigLock->setFixedHeight(
        fpListOutCardSigLock->horizontalHeader()->sizeHint().height() +
        rowHeight * tessivar::frmOutputCard::kOutputs + 4);
    // Each column gets room for the widest heading, "PhyOutput", plus 28 pixels.
    fpListOutCardSigLock->setMinimumWidth(
        (fpListOutCardSigLock->fontMetrics().horizontalAdvance(QStringLiteral("PhyOutput")) + 28) *
        tessivar::frmOutputCard::kColumns);
    dataLayout->addWidget(fpListOutCardSigLock);
    addColumn(outputData);

    // The routes this window reads reach the switching windows, and what they (or the
    // command line) switch or read shows here at once.
    card_->routeRead = [this](std::int16_t output, std::int16_t input) {
        // telling_ brackets the call so any route news arriving during tell is recognised as this
        // window's own and not fed back into the core.
        telling_ = true;
        context_.routing.tell(
            {output, input > 0 ? std::to_string(input) : std::string(kNoRoute), false});
        telling_ = false;
    };
    routesHeard_ = context_.routing.watchRoutes([this](const RouteNews& news) {
        // News from other windows or the command line goes into the core with its sent flag.
        if (!telling_)
            card_->routeLearnt(news.output, news.status, news.sent);
    });
}

// CardFrame::load runs first so the core is loaded before it is asked which button to show.
void frmOutputCard::load() {
    CardFrame::load();
    btnOutputOption->setVisible(card_->showsOutputOption());
    btnConverterOptions->setVisible(card_->showsConverterOptions());
}

// After the common parts, every cell of every row is rewritten, so nothing from an earlier render
// survives.
void frmOutputCard::render() {
    CardFrame::render();
    using C = tessivar::frmOutputCard::Column;
    for (int row = 1; row <= tessivar::frmOutputCard::kOutputs; ++row) {
        // A protected output's row in the protected colour.
        const bool isProtected = context_.routing.protection().isProtected(
            QString::fromStdString(card_->cell(row, C::ColPhyOutput)).toInt());
        for (C column : {C::ColOutput, C::ColPhyOutput, C::ColLock, C::ColPhyInput}) {
            QString text = QString::fromStdString(card_->cell(row, column));
            // The routed input with its name beside it, when it has one.
            bool isNumber = false;
            // A cell that is not a number, such as the no-route text, keeps its own text; only
            // numbers in the input column get a name.
            const int input = text.toInt(&isNumber);
            if (column == C::ColPhyInput && isNumber)
                text = QString::fromStdString(
                    context_.routing.names().labelled(PortKind::Input, input));
            // The sent marker is appended after the name, e.g. an input's label followed by "
            // (sent)".
            if (column == C::ColPhyInput && card_->routeSent(row))
                text += QStringLiteral(" (sent)");
            // The table is 0-based while the core's rows start at 1; the column enum value is the
            // table column.
            fpListOutCardSigLock->setCell(row - 1, column, text);
            // The item is checked before styling, since setCell might leave none.
            if (QTableWidgetItem* item = fpListOutCardSigLock->item(row - 1, column)) {
                item->setTextAlignment(Qt::AlignCenter);
                // An empty brush clears a protected colour left over from an earlier render.
                item->setBackground(isProtected ? QBrush(toQColor(kProtectedColour)) : QBrush());
            }
        }
    }
    lblOptionCard->setText(QString::fromStdString(card_->optionCard()));
}

void frmOutputCard::openOutputOption() {
    // Does nothing when the core reports no option card available.
    if (!card_->outputOptionAvailable())
        return;
    const CardKind& option = tessivar::frmOutputOption::cardKind();
    const std::int16_t n = card_->cardNumber();
    // The option window's title is its prefix followed by this card's number.
    context_.openCardWindow(option.windowKind, option.category, n,
                            option.titlePrefix + std::to_string(n));
}

void frmOutputCard::openConverterOptions() {
    // The summary reads the card number as it loads: this window's card, whatever was chosen
    // in the tree since. Another card's open summary is not this card's.
    const std::int16_t n = card_->cardNumber();
    // selectedCardNumber is set before opening, so a newly loading summary reads this card and not
    // the tree's current choice.
    context_.selectedCardNumber = n;
    context_.frameWindows().openByTitle(tessivar::frmOutputCard::kConverterSummaryKind,
                                        convSummaryTitle(n),
                                        QString::fromLatin1(kConvSummaryTitle));
}

} // namespace tessivar::ui
