/*
 * A Qt panel over the core alerts form. The grid view draws form_'s own grid, and the two buttons
 * copy the note into form_ before asking it to acknowledge the selected alerts or all of them.
 * When form_ reports an acknowledgement through its acknowledged callback, the panel clears the
 * note, re-checks the buttons, passes the alerts and note to recordAcknowledged if it is set, and
 * emits acknowledged(). refresh() and setShowFrames() also go through form_ first and then bring
 * the buttons and column widths in line.
 */
#include "ui/views/frmAlerts.h"

#include "ui/controls/SpreadGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

// form_ is built in the initialiser list, before any widget, because the grid view below is made
// over form_.grid().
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
    grdAlerts->horizontalHeader()->setStretchLastSection(false);
    // The widths can only be set once the view exists and reads its columns from form_'s grid.
    sizeColumns();

    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setPlaceholderText(QStringLiteral("Note (optional)"));
    txtNote->setToolTip(QStringLiteral("A note to go with the next acknowledgement (what was "
                                       "done, who was called); the event history keeps it."));
    // The note field is at least as wide as the widest button's text plus 24 pixels, so the field
    // and the buttons under it make one even column.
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
        // The note is read when the button is pressed, so the acknowledgement gets whatever is
        // typed at that moment.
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
        // The list may now be empty, so the buttons are checked again.
        enableButtons();
        // recordAcknowledged is optional; when it is unset, only the signal reports the
        // acknowledgement.
        if (recordAcknowledged)
            recordAcknowledged(gone, note);
        emit acknowledged();
    };
    // The first fill also sets the buttons' starting state.
    refresh();
}

// Time, frame, card and count as wide as their texts; the alert takes the rest. The modes go
// first: a width given to a stretched column is not kept.
void frmAlerts::sizeColumns() {
    // Without frames the columns are time 0, card 1, alert 2, count 3, ended 4; with frames a
    // frame column takes index 1 and each later column moves up one, so the alert column is 3.
    const int shift = form_.showFrames() ? 1 : 0;
    const int alert = 2 + shift;
    QHeaderView* header = grdAlerts->horizontalHeader();
    // The time's column is never the stretched one: its mode is every other column's.
    const QHeaderView::ResizeMode normal = header->sectionResizeMode(0);
    for (int c = 1; c < header->count(); ++c)
        header->setSectionResizeMode(c, c == alert ? QHeaderView::Stretch : normal);
    const QFontMetrics m = fontMetrics();
    grdAlerts->setColumnWidth(0, m.horizontalAdvance(QStringLiteral("00:00:00 PM")) + 16);
    if (shift)
        grdAlerts->setColumnWidth(1, m.horizontalAdvance(QStringLiteral("studio A 00")) + 16);
    grdAlerts->setColumnWidth(1 + shift,
                              m.horizontalAdvance(QStringLiteral("Frame Controller Status")) + 16);
    // The count and ended columns always come right after the alert column, wherever the frame
    // column puts it.
    grdAlerts->setColumnWidth(alert + 1, m.horizontalAdvance(QStringLiteral("Count")) + 20);
    grdAlerts->setColumnWidth(alert + 2,
                              m.horizontalAdvance(QStringLiteral("ended at 00:00:00 PM")) + 16);
}

void frmAlerts::setShowFrames(bool show) {
    // Nothing changes when the setting is already in force, so the widths are not reset for no
    // reason.
    if (show == form_.showFrames())
        return;
    form_.setShowFrames(show);
    sizeColumns();
    enableButtons();
}

void frmAlerts::refresh() {
    form_.refresh();
    enableButtons();
}

void frmAlerts::enableButtons() {
    // Both buttons follow the same rule: they are enabled only while the grid has at least one
    // row.
    const bool any = form_.grid().maxRows() > 0;
    btnAcknowledge->setEnabled(any);
    btnAcknowledgeAll->setEnabled(any);
}

QSize frmAlerts::sizeHint() const {
    return {QWidget::sizeHint().width(), 10 * fontMetrics().height()};
}

} // namespace tessivar::ui
