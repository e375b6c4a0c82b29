/*
 * Shows the frame controller's network settings, revision, sync status, temperature and three
 * alarm lists. core_ owns the display data; load(), refresh() and core_'s changed callback all end
 * in render(), which copies every field of core_.display() into the widgets. The constructor only
 * builds and arranges those widgets, with the alarm rows made by one shared lambda.
 */
#include "ui/views/frmFCStatus.h"

#include "ui/controls/Indicators.h"
#include "ui/controls/ValueBox.h"
#include "views/CardWindow.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

// Gives both value blocks the same look: right-aligned captions, fields that grow, and 12 by 8
// pixel spacing.
QFormLayout* valueForm(QWidget* parent) {
    auto* form = new QFormLayout(parent);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    return form;
}

// The list is first sized to the number of alarm texts, then filled in column 0, so rows left from
// a longer earlier answer are dropped.
void showList(MultiColumnList* list, const AlarmList& rows) {
    list->setRowCount(static_cast<int>(rows.rows.size()));
    for (std::size_t r = 0; r < rows.rows.size(); ++r)
        list->setCell(static_cast<int>(r), 0, QString::fromStdString(rows.rows[r]));
}

void showLed(LedIndicator* led, const AlarmList& rows) {
    // When no colour is given, the LED keeps the colour it already had.
    if (rows.led)
        led->setColour(*rows.led);
}

} // namespace

frmFCStatus::frmFCStatus(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmFCStatus"), parent), core_(frameCalls()) {
    // Changes that core_ makes outside load() and tick() repaint too.
    core_.changed = [this] { render(); };
    setWindowTitle(QString::fromLatin1(kFCStatusTitle));

    auto* network = new QGroupBox(QStringLiteral("Network"));
    QFormLayout* left = valueForm(network);
    // Each addRow both creates the value box and stores it in its member.
    left->addRow(QStringLiteral("Controller is"), lblMode = new ValueBox);
    left->addRow(QStringLiteral("DHCP"), lblDHCP = new ValueBox);
    left->addRow(QStringLiteral("IP Address"), lblIPAddr = new ValueBox);
    left->addRow(QStringLiteral("Subnet Mask"), lblSubMask = new ValueBox);
    left->addRow(QStringLiteral("MAC Address"), lblMACAddr = new ValueBox);

    // Revision, sync and temperature share the right block.
    auto* state = new QGroupBox(QStringLiteral("Revision, Sync and Temperature"));
    auto* stateLayout = new QHBoxLayout(state);
    stateLayout->setSpacing(20);
    auto* stateValues = new QWidget;
    QFormLayout* right = valueForm(stateValues);
    right->setContentsMargins(0, 0, 0, 0);
    right->addRow(QStringLiteral("FPGA SW Rev"), lblFPGA = new ValueBox);
    right->addRow(QStringLiteral("Sync1 Status"), lblSync1 = new ValueBox);
    right->addRow(QStringLiteral("Sync2 Status"), lblSync2 = new ValueBox);
    for (ValueBox* sync : {lblSync1, lblSync2}) {
        QFont bold = sync->font();
        bold.setBold(true);
        sync->setFont(bold);
    }
    for (ValueBox* box :
         {lblMode, lblDHCP, lblIPAddr, lblSubMask, lblMACAddr, lblFPGA, lblSync1, lblSync2}) {
        // Every value box is kept between 220 and 320 pixels wide, so the two blocks line up
        // whatever the text length.
        box->setMinimumWidth(220);
        box->setMaximumWidth(320);
    }
    stateLayout->addWidget(stateValues, 0, Qt::AlignTop);
    auto* temperature = new QVBoxLayout;
    temperature->setSpacing(4);
    temperature->addWidget(new QLabel(QStringLiteral("Temperature")), 0, Qt::AlignHCenter);
    VIndicatorTemp = new VIndicator;
    VIndicatorTemp->setMinimumHeight(150);
    temperature->addWidget(VIndicatorTemp, 1, Qt::AlignHCenter);
    lblTemperature = new QLabel;
    lblTemperature->setObjectName(QStringLiteral("lblTemperature"));
    lblTemperature->setAlignment(Qt::AlignCenter);
    lblTemperature->setToolTip(QStringLiteral("The controller's temperature in degrees Celsius: "
                                              "green below 81, red from 81 (a fault)"));
    VIndicatorTemp->setToolTip(lblTemperature->toolTip());
    temperature->addWidget(lblTemperature);
    stateLayout->addLayout(temperature);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(network);
    top->addWidget(state);
    top->addStretch(1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* alarms = new QGridLayout;
    alarms->setHorizontalSpacing(14);
    alarms->setVerticalSpacing(14);
    // led and list are references to the members, so each call fills the LED and list of its own
    // alarm kind.
    auto alarmRow = [&](int row, const QString& caption, LedIndicator*& led,
                        MultiColumnList*& list) {
        auto* label = new QLabel(caption);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setMinimumWidth(label->sizeHint().width() + 12);
        led = new LedIndicator;
        list = new MultiColumnList({caption});
        list->horizontalHeader()->hide();
        // Shows exactly five rows: five default row heights plus the frame on both edges.
        list->setFixedHeight(list->verticalHeader()->defaultSectionSize() * 5 +
                             2 * list->frameWidth());
        alarms->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        alarms->addWidget(led, row, 1, Qt::AlignHCenter | Qt::AlignTop);
        alarms->addWidget(list, row, 2);
    };
    alarmRow(0, QStringLiteral("Overtemp Alarms"), LEDOverTemp, fpListOvertemp);
    alarmRow(1, QStringLiteral("Power Alarms"), LEDPower, fpListPower);
    alarmRow(2, QStringLiteral("Fan Alarms"), LEDFan, fpListFan);
    alarms->setColumnStretch(2, 1);
    lblAlarmsStale = new QLabel(QStringLiteral("Not current: the frame controller did not answer "
                                               "the last alarm query. The lists show the answer "
                                               "before it."));
    lblAlarmsStale->setObjectName(QStringLiteral("lblAlarmsStale"));
    lblAlarmsStale->setWordWrap(true);
    lblAlarmsStale->hide();
    // The stale note spans all three columns under the alarm rows, and stays hidden until render()
    // shows it.
    alarms->addWidget(lblAlarmsStale, 3, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addWidget(divider);
    layout->addLayout(alarms);
    layout->addStretch(1);
}

void frmFCStatus::load() {
    core_.load();
    render();
}

void frmFCStatus::refresh() {
    core_.tick();
    render();
}

void frmFCStatus::render() {
    const FCStatusDisplay& d = core_.display();
    lblMode->setValue(d.mode);
    lblDHCP->setValue(d.dhcp);
    lblIPAddr->setValue(d.ipAddress);
    lblSubMask->setValue(d.subnetMask);
    lblMACAddr->setValue(d.macAddress);
    lblFPGA->setValue(d.fpgaRevision);
    lblSync1->setValue(d.sync[0]);
    lblSync1->setTextColour(d.syncColour[0]);
    lblSync2->setValue(d.sync[1]);
    lblSync2->setTextColour(d.syncColour[1]);
    VIndicatorTemp->setValue(d.temperature);
    // The bar's colour and the number under it both come from the same temperature value.
    VIndicatorTemp->setBarColour(temperatureColour(d.temperature));
    lblTemperature->setText(QString::fromStdString(temperatureNumber(d.temperature)));
    showLed(LEDOverTemp, d.overtemp);
    showLed(LEDPower, d.power);
    showLed(LEDFan, d.fan);
    showList(fpListOvertemp, d.overtemp);
    showList(fpListPower, d.power);
    showList(fpListFan, d.fan);
    // Lists that may no longer be the frame's are greyed and say so.
    for (MultiColumnList* list : {fpListOvertemp, fpListPower, fpListFan})
        list->setEnabled(!d.alarmsStale);
    // The note appears exactly while the lists are greyed.
    lblAlarmsStale->setVisible(d.alarmsStale);
}

} // namespace tessivar::ui
