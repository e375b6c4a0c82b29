#include "ui/views/frmOutMonitor.h"

#include "switching/RoutingState.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/ValueBox.h"
#include "ui/views/CardFrame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tessivar::ui {

namespace {

QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

frmOutMonitor::frmOutMonitor(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmOutMonitor"), parent),
      core_(context.inventory, frameCalls(), context.store, context.voltages()) {
    core_.changed = [this] { render(); };
    setWindowTitle(QString::fromLatin1(kOutMonitorTitle));

    // Health: the two rails, the value boxes, the temperature bar and the buttons.
    auto* power = new QGroupBox(QStringLiteral("Power Status"));
    auto* rails = new QGridLayout(power);
    rails->setHorizontalSpacing(24);
    rails->addWidget(lblV1 = new QLabel, 0, 0, Qt::AlignHCenter);
    rails->addWidget(lblV3 = new QLabel, 0, 1, Qt::AlignHCenter);
    rails->addWidget(LEDV1 = new LedIndicator, 1, 0, Qt::AlignHCenter);
    rails->addWidget(LEDV3 = new LedIndicator, 1, 1, Qt::AlignHCenter);

    auto* values = new QGridLayout;
    values->setVerticalSpacing(8);
    int row = 0;
    for (auto [caption, box] : {std::pair{QStringLiteral("Control Port"), &lblCtrlPort},
                                std::pair{QStringLiteral("FPGA SW Rev"), &lblFPGA},
                                std::pair{QStringLiteral("COM Errors"), &lblErrors}}) {
        values->addWidget(new QLabel(caption), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        values->addWidget(*box = new ValueBox, row++, 1);
    }

    auto* temperature = new QGroupBox(QStringLiteral("Temperature"));
    auto* tempLayout = new QVBoxLayout(temperature);
    VIndicatorTemp = new VIndicator;
    VIndicatorTemp->setMinimumHeight(200);
    tempLayout->addWidget(VIndicatorTemp, 1, Qt::AlignHCenter);
    lblTemperature = new QLabel;
    lblTemperature->setObjectName(QStringLiteral("lblTemperature"));
    lblTemperature->setAlignment(Qt::AlignCenter);
    lblTemperature->setToolTip(temperatureTip());
    tempLayout->addWidget(lblTemperature);

    btnClearErrors = new QPushButton(QStringLiteral("Clear Errors"));
    btnPower = new QPushButton(QStringLiteral("Power"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnClearErrors);
    buttons->addWidget(btnPower);

    auto* health = new QVBoxLayout;
    health->setSpacing(12);
    health->addWidget(power);
    health->addLayout(values);
    health->addWidget(temperature);
    health->addLayout(buttons);
    health->addStretch(1);

    // The two monitors: their lists, then the detail rows with one box per monitor.
    auto* outputs = new QGroupBox(QStringLiteral("Outputs"));
    auto* grid = new QGridLayout(outputs);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(heading(QStringLiteral("Monitor 1")), 0, 1);
    grid->addWidget(heading(QStringLiteral("Monitor 2")), 0, 2);
    lstOutputs1 = new QListWidget;
    lstOutputs2 = new QListWidget;
    for (int m = 1; m <= 2; ++m) {
        QListWidget* l = list(m);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // Outputs run down in columns, so a frame's outputs show without scrolling.
        l->setFlow(QListView::TopToBottom);
        l->setWrapping(true);
        l->setResizeMode(QListView::Adjust);
        l->setUniformItemSizes(true);
        // One column per output card: sixteen rows. The list keeps room for its horizontal
        // scroll bar when it lays out its columns.
        const int scrollBar = l->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, l);
        l->setFixedHeight(16 * cellHeight() + 2 * l->frameWidth() + scrollBar + 4);
        grid->addWidget(l, 1, m);
    }
    grid->setRowStretch(1, 1);
    row = 2;
    const std::pair<QString, std::array<ValueBox*, 2>*> details[] = {
        {QStringLiteral("Output Card"), &lblOutCard},
        {QStringLiteral("Signal Reclock Rate"), &lblLock},
        {QStringLiteral("Input"), &lblInput},
        {QStringLiteral("Input Card"), &lblInpCard},
        {QStringLiteral("Signal Presence"), &lblSigPresent},
        {QStringLiteral("Matrix Card"), &lblMatCard}};
    for (const auto& [caption, boxes] : details) {
        grid->addWidget(new QLabel(caption), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        for (int m = 0; m < 2; ++m)
            grid->addWidget((*boxes)[static_cast<std::size_t>(m)] = new ValueBox, row, m + 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(20);
    layout->addLayout(health, 0);
    layout->addWidget(outputs, 1, Qt::AlignTop);

    for (int m = 1; m <= 2; ++m) {
        QListWidget* l = list(m);
        // Switching a monitor changes what someone is watching, so only the operator's
        // choice of an item takes it: a click (also on the item already chosen), or Enter or
        // Space on the current item. Reaching a list with Tab makes its first row current
        // and the arrows move through the rows; neither sends anything.
        connect(l, &QListWidget::itemClicked, this,
                [this, m, l](QListWidgetItem* item) { choose(m, l->row(item)); });
        l->installEventFilter(this);
    }
    connect(btnClearErrors, &QPushButton::clicked, this, [this] { core_.clearErrors(); });
    connect(btnPower, &QPushButton::clicked, this, [this] { core_.power(context_.prompt); });
}

void frmOutMonitor::load() {
    core_.load();
    const auto relabel = [this] {
        fillLists();
        render();
    };
    namesChanged_ = context_.routing.names().changed.subscribe(relabel);
    protectionChanged_ = context_.routing.protection().changed.subscribe(relabel);
    lblV1->setText(QString::fromStdString(core_.health().v1Label));
    lblV3->setText(QString::fromStdString(core_.health().v3Label));
    fillLists();
    render();
}

void frmOutMonitor::refresh() {
    core_.refresh();
    render();
}

void frmOutMonitor::activated() {
    // Coming to the front shows each monitor's output again, wherever the cursor was left.
    shown_ = {};
    core_.activated();
    render();
}

bool frmOutMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == lstOutputs1 || watched == lstOutputs2)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            const int monitor = watched == lstOutputs1 ? 1 : 2;
            choose(monitor, list(monitor)->currentRow());
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void frmOutMonitor::choose(int monitor, int row) {
    if (row < 0)
        return;
    core_.select(monitor, row);
    render();
}

int frmOutMonitor::cellHeight() const {
    return fontMetrics().height() + 8;
}

void frmOutMonitor::fillLists() {
    // Each output with its name beside it; protected outputs in their colour. The lists keep
    // the core's items (the numbers a click takes) in the same order.
    const PortNames& names = context_.routing.names();
    const ProtectedOutputs& protection = context_.routing.protection();
    QStringList labels;
    for (const std::string& item : core_.items(1))
        labels << QString::fromStdString(
            names.labelled(PortKind::Output, QString::fromStdString(item).toInt()));
    shown_ = {}; // the lists are new: the monitors' outputs are marked again
    for (int m = 1; m <= 2; ++m) {
        const QSignalBlocker quiet(list(m));
        // Columns as narrow as the widest label allows (long names are cut short).
        int widest = list(m)->fontMetrics().horizontalAdvance(QStringLiteral("00"));
        for (const QString& label : labels)
            widest = std::max(widest, list(m)->fontMetrics().horizontalAdvance(label));
        list(m)->setGridSize(QSize(std::min(widest, 200) + 16, cellHeight()));
        list(m)->clear();
        const auto& items = core_.items(m);
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* entry = new QListWidgetItem(i < static_cast<std::size_t>(labels.size())
                                                  ? labels[static_cast<qsizetype>(i)]
                                                  : QString::fromStdString(items[i]));
            entry->setTextAlignment(Qt::AlignCenter);
            if (protection.isProtected(QString::fromStdString(items[i]).toInt()))
                entry->setBackground(toQColor(kProtectedColour));
            list(m)->addItem(entry);
        }
    }
}

void frmOutMonitor::render() {
    const MonitorHealth& h = core_.health();
    if (h.v1)
        LEDV1->setColour(*lampShown(h.v1, h.answering));
    if (h.v3)
        LEDV3->setColour(*lampShown(h.v3, h.answering));
    lblCtrlPort->setValue(h.controlPort);
    lblFPGA->setValue(h.fpgaRevision);
    lblErrors->setValue(h.comErrors);
    lblErrors->setBackground(h.comErrorsBackground);
    VIndicatorTemp->setValue(h.temperature);
    VIndicatorTemp->setBarColour(temperatureColour(h.temperature));
    lblTemperature->setText(QString::fromStdString(temperatureNumber(h.temperature)));
    for (int m = 1; m <= 2; ++m) {
        const auto i = static_cast<std::size_t>(m - 1);
        // The list's cursor moves to the monitor's output when that changes, and otherwise
        // stays where the operator's arrows left it.
        if (const std::optional<int> selected = core_.selection(m); selected != shown_[i]) {
            shown_[i] = selected;
            if (selected && list(m)->currentRow() != *selected) {
                const QSignalBlocker quiet(list(m));
                list(m)->setCurrentRow(*selected);
                list(m)->scrollToItem(list(m)->currentItem());
            }
        }
        const MonitorDetails& d = core_.details(m);
        lblOutCard[i]->setValue(d.outputCard);
        lblLock[i]->setValue(d.reclockRate);
        lblInput[i]->setValue(d.input);
        lblInpCard[i]->setValue(d.inputCard);
        lblSigPresent[i]->setValue(d.signalPresence);
        lblMatCard[i]->setValue(d.matrixCard);
    }
}

} // namespace tessivar::ui
