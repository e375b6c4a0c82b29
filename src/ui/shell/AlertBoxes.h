#pragma once
// Alerts that do not hold the poll cycle, as boxes: in "boxes" mode a fault starting or ending
// is found on this thread long after the engine polled on, so its box only tells. Each is a
// box like the modal one, shown without waiting for its OK. While a card's box is open,
// further alerts for that card count in it rather than opening another (core's AlertBoard
// decides).

#include "monitor/AlertMode.h"
#include "monitor/MonitorPorts.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <string>

class QMessageBox;
class QWidget;

namespace tessivar::ui {

class AlertBoxes : public QObject, public IAlertOutlet {
    Q_OBJECT
public:
    explicit AlertBoxes(QWidget* parentWindow, QObject* parent = nullptr);
    ~AlertBoxes() override;

    void raiseAlert(const std::string& card, const std::string& message) override;

    // The card's open box, or nullptr.
    QMessageBox* box(const std::string& card) const;
    std::size_t openBoxes() const { return board_.openBoxes(); }

private:
    void closed(const std::string& card);

    QWidget* parentWindow_;
    AlertBoard board_;
    std::map<std::string, QPointer<QMessageBox>> boxes_;
    int placed_ = 0;
};

} // namespace tessivar::ui
