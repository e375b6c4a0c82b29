/*
 * Button that asks for a CSV path and passes it to a writer callback. A Place supplies the
 * settings store, the start folder for a file kind and the suggested name. The context constructor
 * builds a Place from the WindowContext. askPath defaults to a modal save dialog and can be
 * replaced. exportNow checks that the button and its window still exist after the dialog, adds
 * ".csv" where needed, stores the folder and then calls write.
 */
#include "ui/controls/CsvExportButton.h"

#include "common/FileChoice.h"
#include "ui/base/ChildWindow.h"
#include "ui/base/WindowContext.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace tessivar::ui {

namespace {

// Walks up the parent chain and returns the nearest ChildWindow, or nullptr if there is none.
ChildWindow* enclosingChild(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* child = qobject_cast<ChildWindow*>(w))
            return child;
    return nullptr;
}

} // namespace

// The lambdas capture the context by reference, so it must outlive the button.
CsvExportButton::CsvExportButton(WindowContext& context, std::string kind,
                                 const QString& dialogTitle, std::function<std::string()> what,
                                 std::function<bool(const QString& path)> write, QWidget* parent)
    : CsvExportButton(Place{context.store,
                            [&context](const std::string& k) { return context.startFolder(k); },
                            [&context](const std::string& w, const std::string& extension) {
                                return context.suggestedName(w, extension);
                            }},
                      std::move(kind), dialogTitle, std::move(what), std::move(write), parent) {}

CsvExportButton::CsvExportButton(Place place, std::string kind, const QString& dialogTitle,
                                 std::function<std::string()> what,
                                 std::function<bool(const QString& path)> write, QWidget* parent)
    : QPushButton(QStringLiteral("Export CSV..."), parent), place_(std::move(place)),
      kind_(std::move(kind)), what_(std::move(what)), write_(std::move(write)) {
    askPath = [this, dialogTitle] {
        // Not the static dialog: its parent must outlive it, and this one may go meanwhile.
        QPointer<QFileDialog> dialog = new QFileDialog(window(), dialogTitle, suggestedPath(),
                                                       QStringLiteral("CSV files (*.csv)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        // The dialog is a child of window(). If that window is destroyed during exec, the dialog
        // goes with it, the QPointer becomes null and an empty path is returned.
        if (!dialog)
            return QString();
        const QStringList chosen = dialog->selectedFiles();
        // Deleted here because its parent lives on and would otherwise keep every dialog.
        delete dialog;
        return accepted && !chosen.isEmpty() ? chosen.constFirst() : QString();
    };
    connect(this, &QPushButton::clicked, this, &CsvExportButton::exportNow);
}

QString CsvExportButton::suggestedPath() const {
    // Without a what callback, the name is suggested from an empty string.
    return QDir(QString::fromStdString(place_.startFolder(kind_)))
        .filePath(QString::fromStdString(place_.suggestedName(what_ ? what_() : "", ".csv")));
}

// The dialog runs a nested event loop: the window may be closed meanwhile, and then nothing
// is written for it.
void CsvExportButton::exportNow() {
    // self detects the button itself being destroyed while the dialog's loop runs. After that,
    // `this` must not be used.
    QPointer<CsvExportButton> self = this;
    const auto run = [this, self] {
        const QString path = askPath ? askPath() : QString();
        if (!self || path.isEmpty())
            return;
        if (ChildWindow* child = enclosingChild(this); child && child->isClosing())
            return;
        const std::string chosen = withDefaultExtension(path.toStdString(), ".csv");
        // The folder is remembered before writing, so it is kept even if write then fails.
        rememberFolder(place_.store, kind_, chosen);
        write_(QString::fromStdString(chosen));
    };
    // Inside a ChildWindow, the run goes through guarded. A free-standing button runs it directly.
    if (ChildWindow* child = enclosingChild(this))
        child->guarded(run);
    else
        run();
}

} // namespace tessivar::ui
