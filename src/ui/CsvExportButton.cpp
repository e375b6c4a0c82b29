/*
 * A button labelled "Export CSV..." that asks for a save path filtered to .csv files and passes
 * any chosen path to the writer.
 */
#include "ui/CsvExportButton.h"

#include <QFileDialog>

namespace tessivar::ui {

CsvExportButton::CsvExportButton(const QString& dialogTitle, const QString& defaultName,
                                 std::function<bool(const QString& path)> write, QWidget* parent)
    : QPushButton(QStringLiteral("Export CSV..."), parent) {
    askPath = [this, dialogTitle, defaultName] {
        return QFileDialog::getSaveFileName(this, dialogTitle, defaultName,
                                            QStringLiteral("CSV files (*.csv)"));
    };
    connect(this, &QPushButton::clicked, this, [this, write = std::move(write)] {
        // An empty path (a cancelled dialog or no askPath) writes nothing; the writer's result is
        // ignored.
        const QString path = askPath ? askPath() : QString();
        if (!path.isEmpty())
            write(path);
    });
}

} // namespace tessivar::ui
