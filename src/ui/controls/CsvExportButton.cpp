#include "ui/controls/CsvExportButton.h"

#include "common/FileChoice.h"
#include "ui/base/ChildWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace tessivar::ui {

namespace {

ChildWindow* enclosingChild(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* child = qobject_cast<ChildWindow*>(w))
            return child;
    return nullptr;
}

} // namespace

CsvExportButton::CsvExportButton(const QString& dialogTitle, const QString& folder,
                                 const QString& defaultName,
                                 std::function<bool(const QString& path)> write, QWidget* parent)
    : QPushButton(QStringLiteral("Export CSV..."), parent), write_(std::move(write)),
      folder_(folder) {
    askPath = [this, dialogTitle, defaultName] {
        const QString start = QDir(startFolder()).filePath(defaultName);
        // Not the static dialog: its parent must outlive it, and this one may go meanwhile.
        QPointer<QFileDialog> dialog =
            new QFileDialog(window(), dialogTitle, start, QStringLiteral("CSV files (*.csv)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!dialog)
            return QString();
        const QStringList chosen = dialog->selectedFiles();
        delete dialog;
        return accepted && !chosen.isEmpty() ? chosen.constFirst() : QString();
    };
    connect(this, &QPushButton::clicked, this, &CsvExportButton::exportNow);
}

void CsvExportButton::rememberFolderAs(ISettingsStore& store, std::string kind) {
    store_ = &store;
    kind_ = std::move(kind);
}

QString CsvExportButton::startFolder() const {
    if (!store_)
        return folder_;
    return QString::fromStdString(lastFolder(*store_, kind_, folder_.toStdString()));
}

// The dialog runs a nested event loop: the window may be closed meanwhile, and then nothing
// is written for it.
void CsvExportButton::exportNow() {
    QPointer<CsvExportButton> self = this;
    const auto run = [this, self] {
        const QString path = askPath ? askPath() : QString();
        if (!self || path.isEmpty())
            return;
        if (ChildWindow* child = enclosingChild(this); child && child->isClosing())
            return;
        const std::string chosen = withDefaultExtension(path.toStdString(), ".csv");
        if (store_)
            rememberFolder(*store_, kind_, chosen);
        write_(QString::fromStdString(chosen));
    };
    if (ChildWindow* child = enclosingChild(this))
        child->guarded(run);
    else
        run();
}

} // namespace tessivar::ui
