#include "ui/views/frmAlerts.h"

#include "ui/controls/SpreadGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

frmAlerts::frmAlerts(AlertList& alerts, ITimeFormatter& formatter, QWidget* parent)
    : QWidget(parent), form_(alerts, formatter) {
    setObjectName(QStringLiteral("frmAlerts"));
    setWindowTitle(QStringLiteral("Alerts"));

    grdAlerts = new SpreadGridView(form_.grid(), this);
    grdAlerts->setObjectName(QStringLiteral("grdAlerts"));
    grdAlerts->verticalHeader()->hide();
    grdAlerts->setToolTip(QStringLiteral("Alerts not yet acknowledged, newest first. Count: how "
                                         "often an alert came again while listed. Ended: when "
                                         "what it told of was over (the card answers again, "
                                         "the link is back, the fault has gone). Double-click "
                                         "a row to open its card."));
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 PM")) + 16;
    grdAlerts->setColumnWidth(0, digits);
    grdAlerts->setColumnWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("Frame Controller "
                                                                                "Status")) +
                                     16);
    grdAlerts->horizontalHeader()->setStretchLastSection(false);
    grdAlerts->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grdAlerts->setColumnWidth(3, fontMetrics().horizontalAdvance(QStringLiteral("Count")) + 20);
    grdAlerts->setColumnWidth(4, fontMetrics().horizontalAdvance(QStringLiteral("ended at "
                                                                                "00:00:00 PM")) +
                                     16);

    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setPlaceholderText(QStringLiteral("Note (optional)"));
    txtNote->setToolTip(QStringLiteral("A note to go with the next acknowledgement (what was "
                                       "done, who was called); the event history keeps it."));
    txtNote->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Acknowledge A&ll")) +
                             24);

    btnAcknowledge = new QPushButton(QStringLiteral("&Acknowledge"), this);
    btnAcknowledge->setObjectName(QStringLiteral("btnAcknowledge"));
    btnAcknowledge->setToolTip(QStringLiteral("Take the selected alerts off the list; the event "
                                              "history keeps them."));
    btnAcknowledgeAll = new QPushButton(QStringLiteral("Acknowledge A&ll"), this);
    btnAcknowledgeAll->setObjectName(QStringLiteral("btnAcknowledgeAll"));
    btnAcknowledgeAll->setToolTip(QStringLiteral("Take every alert off the list; the event "
                                                 "history keeps them."));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(txtNote);
    buttons->addWidget(btnAcknowledge);
    buttons->addWidget(btnAcknowledgeAll);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(grdAlerts, 1);
    row->addLayout(buttons);

    connect(btnAcknowledge, &QPushButton::clicked, this, [this] {
        form_.note = txtNote->text().toStdString();
        form_.acknowledgeSelected();
    });
    connect(btnAcknowledgeAll, &QPushButton::clicked, this, [this] {
        form_.note = txtNote->text().toStdString();
        form_.acknowledgeAll();
    });
    // The note went with what was acknowledged; one not used stays for the next.
    form_.acknowledged = [this](const std::vector<ListedAlert>& gone, const std::string& note) {
        txtNote->clear();
        enableButtons();
        if (recordAcknowledged)
            recordAcknowledged(gone, note);
        emit acknowledged();
    };
    refresh();
}

void frmAlerts::refresh() {
    form_.refresh();
    enableButtons();
}

void frmAlerts::enableButtons() {
    const bool any = form_.grid().maxRows() > 0;
    btnAcknowledge->setEnabled(any);
    btnAcknowledgeAll->setEnabled(any);
}

QSize frmAlerts::sizeHint() const {
    return {QWidget::sizeHint().width(), 10 * fontMetrics().height()};
}

} // namespace tessivar::ui
