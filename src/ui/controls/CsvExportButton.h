#pragma once
// "Export CSV...": asks where to save, then hands the path to the window's writer.

#include <QPushButton>

#include <functional>
#include <string>

namespace tessivar {
class ISettingsStore;
}

namespace tessivar::ui {

class CsvExportButton : public QPushButton {
    Q_OBJECT
public:
    // write reports its own failure; dialogTitle, folder and defaultName are the save
    // dialog's (the folder the log files go to, so exports land beside them).
    CsvExportButton(const QString& dialogTitle, const QString& folder, const QString& defaultName,
                    std::function<bool(const QString& path)> write, QWidget* parent);

    // Where the button asks for the file: the save dialog unless replaced. An empty path
    // writes nothing; a name without an extension is written with ".csv".
    std::function<QString()> askPath;

    // The dialog opens in the folder last used for this kind of file ("Events", "Trends")
    // rather than the one given, and remembers the folder of each file written.
    void rememberFolderAs(ISettingsStore& store, std::string kind);

private:
    void exportNow();
    QString startFolder() const;

    std::function<bool(const QString& path)> write_;
    QString folder_;
    ISettingsStore* store_ = nullptr;
    std::string kind_;
};

} // namespace tessivar::ui
