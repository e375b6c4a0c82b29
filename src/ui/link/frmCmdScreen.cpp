/*
 * Builds the command line window and wires it to the core form: each edit copies the typed text
 * into the form, Send or Enter hands the whole box to the form's send, and Up and Down step its
 * history. The form's changed callback rewrites the response box through displayText, and
 * showCommand copies the form's command back into the edit box after a send or a history step. The
 * response box is read-only, and both boxes use the system fixed-width font.
 */
#include "ui/link/frmCmdScreen.h"

#include "switching/ProtectedOutputs.h"
#include "switching/RoutingState.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tessivar::ui {

namespace {

// The console's protected outputs and names for the typed "SW", and its routing for what the
// frame answered.
tessivar::frmCmdScreen::Switching switchingOf(WindowContext& context) {
    // The lambdas capture the routing by reference, so they read its current protection, names and
    // known inputs each time core calls them, and the routing has to outlive the form.
    FrameRouting& routing = context.routing;
    return {context.prompt,
            [&routing](std::int16_t output) { return routing.protection().isProtected(output); },
            [&routing](std::int16_t output) { return outputListText({output}, &routing.names()); },
            [&routing](const TypedSwitch& typed) {
                routing.tell({typed.output, std::to_string(typed.input), true});
            },
            [&routing](std::int16_t output) { return routing.knownInput(output); }};
}

} // namespace

frmCmdScreen::frmCmdScreen(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmCmdScreen"), parent),
      form_(frameCalls(), switchingOf(context)) {
    // The whole text is replaced on each change rather than appended, so the box always equals the
    // form's response.
    form_.changed = [this] { txtResponse->setPlainText(displayText(form_.txtResponse())); };
    setWindowTitle(QString::fromUtf8(kCmdScreenTitle));
    Label1 = new QLabel(QStringLiteral("Command:"), this);
    txtCommand = new QLineEdit(this);
    txtCommand->setObjectName(QStringLiteral("txtCommand"));
    Label1->setBuddy(txtCommand);
    cmdSend = new QPushButton(QStringLiteral("&Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setAutoDefault(false);
    Label2 = new QLabel(QStringLiteral("Response:"), this);
    txtResponse = new QPlainTextEdit(this);
    txtResponse->setObjectName(QStringLiteral("txtResponse"));
    txtResponse->setReadOnly(true);
    txtResponse->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtResponse->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    txtResponse->setFont(fixed);
    txtCommand->setFont(fixed);
    Label2->setBuddy(txtResponse);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtCommand, 0, 1);
    grid->addWidget(cmdSend, 0, 2);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(txtResponse, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // Enter in the command box and the button are the two ways to send; nothing else sends.
    connect(txtCommand, &QLineEdit::returnPressed, this, [this] { cmdSend_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(txtCommand, &QLineEdit::textEdited, this,
            [this](const QString& text) { form_.setCommand(text.toStdString()); });
    txtCommand->installEventFilter(this);
    resize(640, 480);
}

QString frmCmdScreen::displayText(const std::string& response) {
    QString text = QString::fromStdString(response);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Order matters: pairs become one line feed first, otherwise each pair would turn into two
    // breaks; "A\r\nB\rC" gives "A\nB\nC".
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void frmCmdScreen::load() {
    txtCommand->setFocus();
}

void frmCmdScreen::activated() {
    txtCommand->setFocus();
}

void frmCmdScreen::cmdSend_Click() {
    // What the operator pasted, line breaks included, is what core splits. A question about a
    // protected output may be up meanwhile: a close waits for its answer.
    guarded([this] {
        form_.setCommand(txtCommand->text().toStdString());
        form_.send();
    });
    // When a close was asked during the send, the edit box is not written back.
    if (!isClosing())
        showCommand();
}

void frmCmdScreen::showCommand() {
    txtCommand->setText(QString::fromStdString(form_.txtCommand()));
}

bool frmCmdScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtCommand && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Up and Down are consumed here so the line edit's own cursor moves do not run; every
        // other key passes on to the base filter.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (key == Qt::Key_Up)
                form_.historyUp();
            else
                form_.historyDown();
            showCommand();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

} // namespace tessivar::ui
