#pragma once
// The widgets every card window shares: the rail panel, the value boxes, the temperature bar
// and the "Clear Errors" and "Power" buttons. They show what the window's core decided
// (views/CardFrame.h) after its load and each refresh, and forward the buttons to it.

#include "ui/base/ChildWindow.h"
#include "ui/controls/ValueBox.h"
#include "views/CardFrame.h"

#include <QLabel>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace tessivar {
class clsVoltages;
}

namespace tessivar::ui {

class LedIndicator;
class TrendPlot;
class VIndicator;

class CardFrame : public ChildWindow {
    Q_OBJECT
public:
    // The core is made once the window exists, with the window's own calls to the frame.
    using MakeCore = std::function<std::unique_ptr<CardWindowCore>(IFrameCalls& calls)>;
    CardFrame(WindowContext& context, const CardKind& kind, const MakeCore& make);

    CardWindowCore& core() { return *core_; }
    // The console's voltage label table.
    static const clsVoltages& voltages(const WindowContext& context);

    // Present when the window has them; nullptr otherwise.
    ValueBox* lblType = nullptr;
    ValueBox* lblCtrlPort = nullptr;
    ValueBox* lblFPGA = nullptr;
    ValueBox* lblErrors = nullptr;
    // Under the value boxes while the count is above 0: "2 errors since they were last
    // cleared", as the alerts and the tree say it.
    QLabel* lblErrorsNote = nullptr;
    VIndicator* VIndicatorTemp = nullptr;
    // The temperature as a number under the bar.
    QLabel* lblTemperature = nullptr;
    QPushButton* btnClearErrors = nullptr;
    QPushButton* btnPower = nullptr;
    // The card's trends under the controls; nullptr for a card the poll cycle never polls.
    TrendPlot* trendPlot = nullptr;

    // The rail lamp and label of rail 1..4 in the shown panel; nullptr when none.
    LedIndicator* railLamp(int rail) const;
    QLabel* railLabel(int rail) const;

protected:
    void load() override;
    void refresh() override;
    // Shows what the core holds now; windows add their own parts.
    virtual void render();

    // Building blocks, laid out by each window.
    // A "Power Status" panel with the rails in this order from left to right. Lamps and
    // labels are named LEDVn/lblVn, with suffix appended ("_128").
    QGroupBox* makeRailPanel(const std::vector<int>& order, const QString& suffix = {});
    // A value box with its caption; the box is stored in the member the caller passes.
    struct Box {
        const char* caption;
        const char* name;
        ValueBox** box;
    };
    // "Card Type", "Control Port", "FPGA SW Rev" and "Errors".
    std::vector<Box> cardBoxes();
    // The common part in two columns from the top left: the tops (rail panel, meter, ...)
    // above the value boxes and the buttons, then the temperature bar. Returns the row of
    // buttons, for windows with more of them.
    QHBoxLayout* layOutFrame(const std::vector<QWidget*>& tops, const std::vector<Box>& boxes);
    // One more column right of those already laid out.
    void addColumn(QWidget* content);

private:
    QGroupBox* makeValueBoxes(const std::vector<Box>& boxes);
    QGroupBox* makeTemperature();
    QHBoxLayout* makeButtons();
    QVBoxLayout* newColumn();

    struct RailSlot {
        int rail;
        QLabel* label;
        LedIndicator* lamp;
        QGroupBox* panel;
    };
    void showRails();

    std::unique_ptr<CardWindowCore> core_;
    std::vector<RailSlot> rails_;
    QHBoxLayout* columns_ = nullptr;
};

// A lamp's colour, or off.
void showLamp(LedIndicator* lamp, Lamp colour);
// What the temperature bar and its number mean, for their tooltips.
QString temperatureTip();

// The core of a card window whose rails have labels, for the card in selectedCardNumber.
template <typename Core> CardFrame::MakeCore labelledCard(WindowContext& c) {
    const clsVoltages& voltages = CardFrame::voltages(c);
    const std::int16_t card = c.selectedCardNumber;
    return [&c, &voltages, card](IFrameCalls& calls) {
        return std::make_unique<Core>(c.inventory, calls, voltages, card);
    };
}
// The same for a card without rail labels.
template <typename Core> CardFrame::MakeCore unlabelledCard(WindowContext& c) {
    const std::int16_t card = c.selectedCardNumber;
    return
        [&c, card](IFrameCalls& calls) { return std::make_unique<Core>(c.inventory, calls, card); };
}

} // namespace tessivar::ui
