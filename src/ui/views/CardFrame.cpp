/*
 * Supplies the parts every card window shares and the order they are placed in. The constructor
 * builds the core through MakeCore with the window's own frame calls, makes the core's change
 * notice redraw the window, and sets up a row of columns that ends in a stretch; a window then
 * builds its own parts with makeRailPanel, layOutFrame and addColumn, each new column going in
 * before that stretch. A trend plot goes below the columns only when the card has trend choices.
 * load() and refresh() first run the core and then render(), which copies the core's
 * CardFrameState into whichever widgets the window made and into every rail slot.
 */
#include "ui/views/CardFrame.h"

#include "model/clsVoltages.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/TrendPlot.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

constexpr int kValueBoxWidth = 150;

} // namespace

QString temperatureTip() {
    return QStringLiteral("The card's temperature in degrees Celsius: green below 81, red from "
                          "81 (a fault); the last reading is kept while the card does not "
                          "answer.");
}

// A null lamp is ignored; an empty colour switches the lamp off.
void showLamp(LedIndicator* lamp, Lamp colour) {
    if (!lamp)
        return;
    if (colour)
        lamp->setColour(*colour);
    else
        lamp->setOff();
}

// core_ is made in the initialiser with the window's frame calls, and its change notice is wired
// before anything can ask the frame.
CardFrame::CardFrame(WindowContext& context, const CardKind& kind, const MakeCore& make)
    : ChildWindow(context, QString::fromStdString(kind.windowKind)), core_(make(frameCalls())) {
    // Answers the frame sends back after a refresh are shown as they come.
    core_->changed = [this] { render(); };
    setWindowTitle(q(core_->title()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    columns_ = new QHBoxLayout;
    columns_->setSpacing(16);
    // The controls keep their size at the top left when the window fills the main window.
    columns_->addStretch(1);
    outer->addLayout(columns_);
    auto choices = cardWindowTrendChoices(core_->kind().windowKind, core_->cardNumber());
    // With no trend choices, trendPlot stays nullptr and a stretch below the columns keeps the
    // controls at the top.
    if (choices.empty()) {
        outer->addStretch(1);
        return;
    }
    // The trends take the room below the controls.
    outer->addSpacing(12);
    trendPlot = new TrendPlot(context, std::move(choices), this);
    outer->addWidget(trendPlot, 1);
}

// Uses the table from the context when context.voltages is set and returns non-null; otherwise a
// function-local default table, built once on first use and shared by every caller.
const clsVoltages& CardFrame::voltages(const WindowContext& context) {
    static const clsVoltages table;
    const clsVoltages* shared = context.voltages ? context.voltages() : nullptr;
    return shared ? *shared : table;
}

QVBoxLayout* CardFrame::newColumn() {
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    // Example: with one column already placed the row holds 2 items (that column and the stretch),
    // so the new column goes in at index 1.
    columns_->insertLayout(columns_->count() - 1, column);
    return column;
}

// Each entry points at the member that makeValueBoxes fills with the box it builds.
std::vector<CardFrame::Box> CardFrame::cardBoxes() {
    return {{"Card Type", "lblType", &lblType},
            {"Control Port", "lblCtrlPort", &lblCtrlPort},
            {"FPGA SW Rev", "lblFPGA", &lblFPGA},
            {"Errors", "lblErrors", &lblErrors}};
}

QHBoxLayout* CardFrame::layOutFrame(const std::vector<QWidget*>& tops,
                                    const std::vector<Box>& boxes) {
    // The left column holds the tops, the value boxes, the buttons and a stretch; the temperature
    // group becomes a second column to its right.
    QVBoxLayout* left = newColumn();
    for (QWidget* top : tops)
        left->addWidget(top);
    left->addWidget(makeValueBoxes(boxes));
    QHBoxLayout* buttons = makeButtons();
    left->addLayout(buttons);
    left->addStretch(1);
    addColumn(makeTemperature());
    return buttons;
}

void CardFrame::addColumn(QWidget* content) {
    QVBoxLayout* column = newColumn();
    column->addWidget(content);
    column->addStretch(1);
}

QGroupBox* CardFrame::makeRailPanel(const std::vector<int>& order, const QString& suffix) {
    auto* panel = new QGroupBox(QStringLiteral("Power Status"), this);
    // An empty suffix names the group "fraPowerStatus"; any other suffix gives "frm128x128",
    // whatever its value.
    panel->setObjectName(suffix.isEmpty() ? QStringLiteral("fraPowerStatus")
                                          : QStringLiteral("frm128x128"));
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    int column = 0;
    for (int rail : order) {
        auto* label = new QLabel(panel);
        label->setObjectName(QStringLiteral("lblV%1%2").arg(rail).arg(suffix));
        label->setAlignment(Qt::AlignCenter);
        // Wide enough for "+/-12.0V" plus 4 pixels.
        label->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("+/-12.0V")) + 4);
        auto* lamp = new LedIndicator(panel);
        lamp->setObjectName(QStringLiteral("LEDV%1%2").arg(rail).arg(suffix));
        lamp->setToolTip(QStringLiteral("Supply rail V%1: green good, red bad, black not used "
                                        "(NA); grey while the card does not answer")
                             .arg(rail));
        grid->addWidget(label, 0, column, Qt::AlignHCenter);
        grid->addWidget(lamp, 1, column, Qt::AlignHCenter);
        // The slot records its panel, so that a rail built into more than one panel is looked up
        // only in a panel that is not hidden.
        rails_.push_back({rail, label, lamp, panel});
        ++column;
    }
    return panel;
}

QGroupBox* CardFrame::makeValueBoxes(const std::vector<Box>& boxes) {
    auto* group = new QGroupBox(QStringLiteral("Card Status"), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const Box& b : boxes) {
        auto* box = new ValueBox(group);
        box->setMinimumWidth(kValueBoxWidth);
        box->setObjectName(QString::fromUtf8(b.name));
        auto* caption = new QLabel(QString::fromUtf8(b.caption), group);
        caption->setBuddy(box);
        const QString tip = QString::fromStdString(cardBoxTip(b.caption));
        caption->setToolTip(tip);
        box->setToolTip(tip);
        grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, 1);
        *b.box = box;
        ++row;
    }
    // The note goes on the row after the last box and spans both columns; it stays hidden until
    // render gets a non-empty note.
    if (lblErrors) {
        lblErrorsNote = new QLabel(group);
        lblErrorsNote->setObjectName(QStringLiteral("lblErrorsNote"));
        lblErrorsNote->setWordWrap(true);
        QPalette pal = lblErrorsNote->palette();
        pal.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
        lblErrorsNote->setPalette(pal);
        lblErrorsNote->setToolTip(QStringLiteral("Clear Errors sets the count back to 0"));
        lblErrorsNote->hide();
        grid->addWidget(lblErrorsNote, row, 0, 1, 2);
    }
    // The box column takes any extra width.
    grid->setColumnStretch(1, 1);
    return group;
}

QGroupBox* CardFrame::makeTemperature() {
    auto* group = new QGroupBox(QStringLiteral("Temperature"), this);
    auto* layout = new QVBoxLayout(group);
    VIndicatorTemp = new VIndicator(group);
    VIndicatorTemp->setObjectName(QStringLiteral("VIndicatorTemp"));
    VIndicatorTemp->setMinimumHeight(200);
    VIndicatorTemp->setToolTip(temperatureTip());
    layout->addWidget(VIndicatorTemp, 1, Qt::AlignHCenter);
    lblTemperature = new QLabel(group);
    lblTemperature->setObjectName(QStringLiteral("lblTemperature"));
    lblTemperature->setAlignment(Qt::AlignCenter);
    lblTemperature->setToolTip(temperatureTip());
    layout->addWidget(lblTemperature);
    return group;
}

QHBoxLayout* CardFrame::makeButtons() {
    auto* row = new QHBoxLayout;
    btnClearErrors = new QPushButton(QStringLiteral("Clear Errors"), this);
    btnClearErrors->setObjectName(QStringLiteral("btnClearErrors"));
    btnClearErrors->setToolTip(QStringLiteral("Set the card's communication error count back to "
                                              "0 (no question asked)"));
    row->addWidget(btnClearErrors);
    connect(btnClearErrors, &QPushButton::clicked, this, [this] { core_->clearErrors(); });
    // The Power button exists only when the core says the card has one, so btnPower stays nullptr
    // otherwise.
    if (core_->hasPowerButton()) {
        btnPower = new QPushButton(QStringLiteral("Power"), this);
        btnPower->setObjectName(QStringLiteral("btnPower"));
        btnPower->setToolTip(QStringLiteral("Switch the card on or off, after two questions"));
        row->addWidget(btnPower);
        // The state is read where the frame is; the questions are asked here with what it
        // said, and only both yeses send the switch.
        connect(btnPower, &QPushButton::clicked, this, [this] { core_->power(context_.prompt); });
    }
    row->addStretch(1);
    return row;
}

// Returns the first slot for the rail whose panel is not hidden; isHidden reports only an explicit
// hide, so a panel in a window not yet shown still counts.
LedIndicator* CardFrame::railLamp(int rail) const {
    for (const RailSlot& s : rails_)
        if (s.rail == rail && !s.panel->isHidden())
            return s.lamp;
    return nullptr;
}

QLabel* CardFrame::railLabel(int rail) const {
    for (const RailSlot& s : rails_)
        if (s.rail == rail && !s.panel->isHidden())
            return s.label;
    return nullptr;
}

void CardFrame::load() {
    // The core runs first, so the render that follows shows what it has just decided.
    core_->load();
    render();
}

void CardFrame::refresh() {
    core_->refresh();
    render();
}

void CardFrame::showRails() {
    const CardFrameState& f = core_->frame();
    // Every slot is updated, hidden panels included; lampShown is given the answering flag along
    // with the rail's lamp.
    for (const RailSlot& s : rails_) {
        s.label->setText(q(f.railLabel(s.rail)));
        showLamp(s.lamp, lampShown(f.railLamp(s.rail), f.answering));
    }
}

// Each widget is checked for null because a window builds only the parts it has.
void CardFrame::render() {
    const CardFrameState& f = core_->frame();
    if (lblType)
        lblType->setText(q(f.cardType));
    if (lblCtrlPort)
        lblCtrlPort->setText(q(f.controlPort));
    if (lblFPGA)
        lblFPGA->setText(q(f.fpgaRevision));
    if (lblErrors) {
        lblErrors->setText(q(f.errors));
        lblErrors->setBackground(f.errorsBackground);
    }
    if (lblErrorsNote) {
        lblErrorsNote->setText(q(f.errorsNote));
        // The note is shown exactly when its text is not empty.
        lblErrorsNote->setVisible(!f.errorsNote.empty());
    }
    if (VIndicatorTemp) {
        VIndicatorTemp->setValue(f.temperature);
        VIndicatorTemp->setBarColour(temperatureColour(f.temperature));
    }
    if (lblTemperature)
        lblTemperature->setText(q(temperatureNumber(f.temperature)));
    showRails();
}

} // namespace tessivar::ui
