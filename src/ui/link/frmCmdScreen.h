#pragma once
// "Command Line Interface": a raw terminal onto the command channel. Core
// (link/frmCmdScreen.h) sends, keeps the replies and the command history; this window mirrors
// its command and response boxes and forwards Send, Enter, Up and Down.

#include "link/frmCmdScreen.h"
#include "ui/base/ChildWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tessivar::ui {

class frmCmdScreen : public ChildWindow {
    Q_OBJECT
public:
    explicit frmCmdScreen(WindowContext& context, QWidget* parent = nullptr);

    tessivar::frmCmdScreen& form() { return form_; }

    QLabel* Label1 = nullptr;
    QLineEdit* txtCommand = nullptr;
    QPushButton* cmdSend = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txtResponse = nullptr;

    // The response as the box shows it: each carriage return, with or without a line feed
    // after it, is one line break.
    static QString displayText(const std::string& response);

protected:
    void load() override;
    void activated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdSend_Click();
    void showCommand();

    tessivar::frmCmdScreen form_;
};

} // namespace tessivar::ui
