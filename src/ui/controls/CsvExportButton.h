#pragma once
// "Export CSV...": asks where to save, then hands the path to the window's writer.

#include <QPushButton>

#include <functional>

namespace tessivar::ui {

class CsvExportButton : public QPushButton {
    Q_OBJECT
public:
    // write reports its own failure; dialogTitle, folder and defaultName are the save
    // dialog's (the folder the log files go to, so exports land beside them).
    CsvExportButton(const QString& dialogTitle, const QString& folder, const QString& defaultName,
                    std::function<bool(const QString& path)> write, QWidget* parent);

    // Where the button asks for the file: the save dialog unless replaced. An empty path
    // writes nothing.
    std::function<QString()> askPath;

private:
    void exportNow();

    std::function<bool(const QString& path)> write_;
};

} // namespace tessivar::ui
