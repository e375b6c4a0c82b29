/*
 * Builds the parts that the range windows share and drives a run. runRange copies the typed range
 * into the form, makes fresh stop sources and passes execute a set of hooks. The started, progress
 * and finished hooks update the bar and OK; the stop and closing tokens carry a press of Stop and
 * a close of the window; abandoned reports whether the window was closed during the run. A
 * subclass calls setFrames once to lay itself out, and its btnExecute_Click calls runRange.
 */
#include "ui/config/RangeWindow.h"

#include "ui/base/WindowLayout.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

OutputRangeBox::OutputRangeBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Range of Outputs"), parent) {
    setObjectName(QStringLiteral("fraRange"));
    txtStart = new QLineEdit(this);
    txtStart->setObjectName(QStringLiteral("txtStart"));
    txtEnd = new QLineEdit(this);
    txtEnd->setObjectName(QStringLiteral("txtEnd"));
    auto* grid = new QGridLayout(this);
    int col = 0;
    for (auto [caption, box] : {std::pair{QStringLiteral("Start Output"), txtStart},
                                std::pair{QStringLiteral("End Output"), txtEnd}}) {
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignCenter);
        label->setBuddy(box);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(90);
        grid->addWidget(label, 0, col, Qt::AlignHCenter);
        grid->addWidget(box, 1, col, Qt::AlignHCenter);
        ++col;
    }
    auto* hint = new QLabel(QStringLiteral("Enter physical outputs"), this);
    hint->setAlignment(Qt::AlignCenter);
    // The hint is disabled so that it shows greyed.
    hint->setEnabled(false);
    grid->addWidget(hint, 2, 0, 1, 2);
    grid->setHorizontalSpacing(24);
}

void OutputRangeBox::show(const std::string& start, const std::string& end) {
    txtStart->setText(QString::fromStdString(start));
    txtEnd->setText(QString::fromStdString(end));
}

RangeRunBar::RangeRunBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("runBar"));
    progress = new QProgressBar(this);
    progress->setTextVisible(false);
    lblCount = new QLabel(this);
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    auto* rows = new QGridLayout(this);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->addWidget(progress, 0, 0, 1, 2);
    rows->addWidget(lblCount, 1, 0);
    rows->addWidget(btnStop, 1, 1, Qt::AlignRight);
    // Pressed once is enough: the run stops before its next output.
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStop->setEnabled(false); });
    hide();
}

void RangeRunBar::begin(int total) {
    btnStop->setEnabled(true);
    progress->setRange(0, total);
    // Example: with total 5, the bar's range is 0 to 5, its value is 0 and the label reads "Output
    // 1 of 5".
    advance(0, total);
    // A run of one output, or of none, leaves the row hidden.
    setVisible(total > 1);
}

void RangeRunBar::advance(int done, int total) {
    progress->setValue(done);
    // Example: done 2 and total 5 put the bar at 2 of 5 and the label at "Output 3 of 5".
    lblCount->setText(QStringLiteral("Output %1 of %2").arg(done + 1).arg(total));
}

void RangeRunBar::end() {
    hide();
}

RangeWindow::RangeWindow(WindowContext& context, const QString& kind, const QString& title)
    : ChildWindow(context, kind) {
    setWindowTitle(title);
    fraRange = new OutputRangeBox(this);
    runBar = new RangeRunBar(this);
    btnExecute = named(new QPushButton(QStringLiteral("OK"), this), "btnExecute");
    btnExecute->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    connect(btnExecute, &QPushButton::clicked, this,
            [this] { guarded([this] { btnExecute_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWindow(*this); });
    // The window requests the stop itself, in addition to the bar disabling its button.
    connect(runBar->btnStop, &QPushButton::clicked, this, [this] { stop_.request_stop(); });
}

// A window that goes while its run is under way leaves nothing running on its behalf.
RangeWindow::~RangeWindow() {
    stop_.request_stop();
}

void RangeWindow::closeEvent(QCloseEvent* event) {
    ChildWindow::closeEvent(event);
    // A close that was refused leaves the run going.
    if (event->isAccepted())
        stopRun();
}

void RangeWindow::stopRun() {
    // running_ is true only between the started and finished hooks, so a close outside a run just
    // closes.
    if (!running_)
        return;
    // The abandoned hook reads this, so a run whose window was closed ends without a report.
    abandoned_ = true;
    closing_.request_stop();
    stop_.request_stop();
}

void RangeWindow::setFrames(std::initializer_list<QWidget*> frames) {
    auto* panel = new QVBoxLayout;
    panel->addWidget(fraRange);
    for (QWidget* frame : frames)
        panel->addWidget(frame);
    panel->addWidget(runBar);
    panel->addLayout(buttonRow({btnExecute, btnCancel}));
    placeCentred(this, panel, 320);
}

void RangeWindow::runRange(
    RangeForm& form, const std::function<std::optional<OutputRange>(RangeRunHooks)>& execute) {
    form.txtStart = fraRange->txtStart->text().toStdString();
    form.txtEnd = fraRange->txtEnd->text().toStdString();
    // A stop_source stays stopped once it has been asked to stop, so the next run gets new
    // sources; reusing the old ones would stop it at once.
    stop_ = std::stop_source();
    closing_ = std::stop_source();
    abandoned_ = false;
    RangeRunHooks hooks;
    hooks.stop = stop_.get_token();
    hooks.closing = closing_.get_token();
    // The hooks act on this window's widgets through this.
    hooks.started = [this](int total) {
        running_ = true;
        btnExecute->setEnabled(false);
        runBar->begin(total);
    };
    hooks.progress = [this](int done, int total) { runBar->advance(done, total); };
    hooks.finished = [this] {
        running_ = false;
        runBar->end();
        btnExecute->setEnabled(true);
    };
    hooks.abandoned = [this] { return abandoned_; };
    // When execute returns a range, the boxes show the values the form wrote back; when it returns
    // nothing, they keep what was typed.
    if (execute(std::move(hooks)))
        fraRange->show(form.txtStart, form.txtEnd);
}

} // namespace tessivar::ui
