/*
 * Connects the console's prompt interfaces to Qt. QtOperatorPrompt shows blocking boxes through
 * QMessageBox and QInputDialog. QtPromptPresenter shows a box that does not block and reports the
 * answer through a callback, at most once. PresenterOverPrompt forwards to any IOperatorPrompt and
 * answers at once. The Answering classes write each box to a log file and, after a delay, give the
 * answer engine::safeAnswer picks. The small mapping functions turn the prompt enums into Qt's and
 * back for both the blocking and the non-blocking paths.
 */
#include "ui/base/QtOperatorPrompt.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <memory>

namespace tessivar {

namespace {

QMessageBox::Icon toQtIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Exclamation:
        return QMessageBox::Warning;
    case PromptIcon::Critical:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    // PromptIcon::None and any value the switch does not list both give a box without an icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::Ok:
        break;
    }
    // Ok and any value the switch does not list give a single OK button.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toQtButton(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Enter presses the button asked for; left to itself the box would take its first accepting
// button, Yes or OK, also for a question whose Yes switches something off.
void setDefault(QMessageBox& box, PromptAnswer byDefault) {
    // box.button gives null for a button the box lacks, such as a default of Yes on an OK-only
    // box; the box then keeps its own default.
    if (auto* button = qobject_cast<QPushButton*>(box.button(toQtButton(byDefault))))
        box.setDefaultButton(button);
}

} // namespace

PromptAnswer QtOperatorPrompt::ask(const std::string& message, PromptButtons buttons,
                                   PromptIcon icon, const std::string& title,
                                   PromptAnswer byDefault) {
    // The parent is whichever window is active now, so the box is modal over it; exec blocks until
    // the box closes.
    QMessageBox box(toQtIcon(icon), QString::fromStdString(title), QString::fromStdString(message),
                    toQtButtons(buttons), QApplication::activeWindow());
    setDefault(box, byDefault);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        return engine::safeAnswer(buttons); // left another way
    }
}

int QtOperatorPrompt::choose(const std::string& title, const std::string& message,
                             const std::string& first, const std::string& second) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* firstButton =
        box.addButton(QString::fromStdString(first), QMessageBox::ActionRole);
    QPushButton* secondButton =
        box.addButton(QString::fromStdString(second), QMessageBox::ActionRole);
    // Neither caption is a refusal, so the box gets an unseen escape button: without one it
    // could not be closed by its title bar or Escape at all.
    QPushButton* leave = box.addButton(QMessageBox::Cancel);
    leave->hide();
    box.setEscapeButton(leave);
    box.setDefaultButton(firstButton);
    box.exec();
    // Escape or the title bar clicks the hidden Cancel, which matches neither caption and gives
    // -1.
    if (box.clickedButton() == firstButton)
        return 0;
    if (box.clickedButton() == secondButton)
        return 1;
    return -1;
}

int QtOperatorPrompt::pick(const std::string& title, const std::string& message,
                           const std::vector<std::string>& choices, const std::string& take,
                           const std::string& none) {
    QStringList items;
    for (const std::string& choice : choices)
        items << QString::fromStdString(choice);
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QString::fromStdString(message));
    // Shows the choices as a list instead of a drop-down, and the list is not editable, so the
    // chosen text can be found again in items.
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems, true);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QString::fromStdString(take));
    dialog.setCancelButtonText(QString::fromStdString(none));
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // The index is found by text, so with duplicate captions the first match is returned; an empty
    // choices list gives -1.
    return static_cast<int>(items.indexOf(dialog.textValue()));
}

namespace {

// Appends one line per box, "timestamp [title] message", opening the file on each call; line
// breaks in the message become spaces so that each box stays on one line.
void logBox(const std::string& logPath, const std::string& title, const std::string& message) {
    std::string line = message;
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::ofstream(logPath, std::ios::app)
        << QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() << " [" << title
        << "] " << line << "\n";
}

PromptAnswer answerOf(QMessageBox::StandardButton button, PromptButtons buttons) {
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    default:
        return engine::safeAnswer(buttons); // left another way
    }
}

} // namespace

void QtPromptPresenter::present(const engine::PromptBox& box, std::function<void(int)> answered) {
    auto* shown = new QMessageBox(toQtIcon(box.icon), QString::fromStdString(box.title),
                                  QString::fromStdString(box.message), QMessageBox::NoButton,
                                  parent_ ? parent_() : nullptr);
    // The box deletes itself once it is closed; first and second are its buttons and are read only
    // inside its own finished handler.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->setWindowModality(Qt::NonModal);
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    if (box.isChoice) {
        first = shown->addButton(QString::fromStdString(box.first), QMessageBox::ActionRole);
        second = shown->addButton(QString::fromStdString(box.second), QMessageBox::ActionRole);
        QPushButton* leave = shown->addButton(QMessageBox::Cancel);
        leave->hide();
        shown->setEscapeButton(leave);
        shown->setDefaultButton(first);
    } else {
        shown->setStandardButtons(toQtButtons(box.buttons));
        setDefault(*shown, box.byDefault);
    }
    // These are copied out because the handlers run after present has returned, when box may no
    // longer exist.
    const PromptButtons buttons = box.buttons;
    const bool isChoice = box.isChoice;
    // Answered once: by the button that closed the box, or, for a box destroyed without
    // being closed, with the answer that changes nothing.
    auto once = std::make_shared<std::function<void(int)>>(std::move(answered));
    auto answer = [once](int value) {
        if (!*once)
            return;
        auto give = std::move(*once);
        *once = nullptr;
        give(value);
    };
    QObject::connect(
        shown, &QMessageBox::finished, shown, [shown, first, second, buttons, isChoice, answer] {
            QAbstractButton* clicked = shown->clickedButton();
            if (isChoice)
                answer(clicked == first ? 0 : clicked == second ? 1 : -1);
            else
                answer(static_cast<int>(answerOf(shown->standardButton(clicked), buttons)));
        });
    // Once finished has answered, this does nothing; it answers only when the box is destroyed
    // without finishing, for example together with its parent.
    QObject::connect(shown, &QObject::destroyed,
                     [answer, safe = engine::safeAnswer(box)] { answer(safe); });
    shown->show();
    shown->raise();
}

void PresenterOverPrompt::present(const engine::PromptBox& box, std::function<void(int)> answered) {
    if (box.isChoice)
        answered(prompt_.choose(box.title, box.message, box.first, box.second));
    else
        answered(static_cast<int>(
            prompt_.ask(box.message, box.buttons, box.icon, box.title, box.byDefault)));
}

void AnsweringPresenter::present(const engine::PromptBox& box, std::function<void(int)> answered) {
    logBox(logPath_, box.title, box.message);
    // A choice box is answered -1, neither caption; any other box gets safeAnswer for its buttons.
    const int answer = box.isChoice ? -1 : static_cast<int>(engine::safeAnswer(box.buttons));
    // Since qApp is the timer's context, present returns at once and the answer comes from the
    // event loop after openFor_.
    QTimer::singleShot(static_cast<int>(openFor_.count()), qApp,
                       [answered = std::move(answered), answer] { answered(answer); });
}

AnsweringPrompt::AnsweringPrompt(std::string logPath, std::chrono::milliseconds openFor)
    : logPath_(std::move(logPath)), openFor_(openFor) {}

void AnsweringPrompt::hold(const std::string& title, const std::string& message) {
    logBox(logPath_, title, message);
    // A local event loop keeps timers and incoming events served during the wait and quits after
    // openFor_; the caller stays blocked until then.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(openFor_.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

PromptAnswer AnsweringPrompt::ask(const std::string& message, PromptButtons buttons, PromptIcon,
                                  const std::string& title, PromptAnswer) {
    hold(title, message);
    // The icon and the requested default are ignored; the answer depends only on the buttons.
    return engine::safeAnswer(buttons);
}

int AnsweringPrompt::choose(const std::string& title, const std::string& message,
                            const std::string&, const std::string&) {
    hold(title, message);
    return -1;
}

int AnsweringPrompt::pick(const std::string& title, const std::string& message,
                          const std::vector<std::string>&, const std::string&, const std::string&) {
    hold(title, message);
    // Answers as if the operator took none of the choices.
    return -1;
}

} // namespace tessivar
