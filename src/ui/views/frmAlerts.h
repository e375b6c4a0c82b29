#pragma once
// The alerts panel: the alerts the operator has not acknowledged, in a dock beside the card
// windows, so a storm of them never stacks boxes over the console nor holds its polling.
// What it lists and takes off the list is core's (views/frmAlerts.h).

#include "views/frmAlerts.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace tessivar::ui {

class SpreadGridView;

class frmAlerts : public QWidget {
    Q_OBJECT
public:
    // A dock opens ten lines of text high, so that with the other dock beside it the card
    // windows keep most of the height; the operator drags it taller.
    QSize sizeHint() const override;
    frmAlerts(AlertList& alerts, ITimeFormatter& formatter, QWidget* parent = nullptr);

    tessivar::frmAlerts& form() { return form_; }
    // The list changed: the rows again.
    void refresh();
    // A column for each alert's frame, while the console watches several.
    void setShowFrames(bool show);

    SpreadGridView* grdAlerts = nullptr;
    // A note for the next acknowledgement, kept with it in the event history.
    QLineEdit* txtNote = nullptr;
    QPushButton* btnAcknowledge = nullptr;
    QPushButton* btnAcknowledgeAll = nullptr;

    // The alerts the operator acknowledged, with the note that went with them.
    std::function<void(const std::vector<ListedAlert>& alerts, const std::string& note)>
        recordAcknowledged;

signals:
    // The operator took alerts off the list.
    void acknowledged();

private:
    void enableButtons();
    void sizeColumns();

    tessivar::frmAlerts form_;
};

} // namespace tessivar::ui
