#include "ui/shell/AlertBoxes.h"

#include "common/OperatorPrompt.h"

#include <QMessageBox>

namespace tessivar::ui {

AlertBoxes::AlertBoxes(QWidget* parentWindow, QObject* parent)
    : QObject(parent), parentWindow_(parentWindow) {}

AlertBoxes::~AlertBoxes() {
    for (auto& [card, box] : boxes_)
        if (box)
            box->disconnect(this);
}

void AlertBoxes::raiseAlert(const std::string& card, const std::string& message) {
    const bool opened = board_.raise(card, message);
    const QString text = QString::fromStdString(alertBoxText(*board_.find(card)));
    if (!opened) {
        // The count is news: the box comes to the front of the others, still without
        // taking the keyboard.
        if (QMessageBox* open = box(card)) {
            open->setText(text);
            open->raise();
        }
        return;
    }
    auto* b = new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(kProgramTitle), text,
                              QMessageBox::Ok, parentWindow_);
    b->setObjectName(QStringLiteral("alertBox"));
    b->setWindowModality(Qt::NonModal);
    b->setAttribute(Qt::WA_DeleteOnClose);
    // A storm must not pull the keyboard away from what the operator is typing.
    b->setAttribute(Qt::WA_ShowWithoutActivating);
    connect(b, &QMessageBox::finished, this, [this, card] { closed(card); });
    boxes_[card] = b;
    b->show();
    // Boxes of several cards fan out instead of hiding one another.
    const int step = 24 * (placed_++ % 10);
    b->move(b->pos() + QPoint(step, step));
}

QMessageBox* AlertBoxes::box(const std::string& card) const {
    auto it = boxes_.find(card);
    return it == boxes_.end() ? nullptr : it->second.data();
}

void AlertBoxes::closed(const std::string& card) {
    board_.dismiss(card);
    boxes_.erase(card);
    if (boxes_.empty())
        placed_ = 0;
}

} // namespace tessivar::ui
