#pragma once
// "Export CSV...": asks where to save, then hands the path to the window's writer.

#include <QPushButton>

#include <functional>
#include <string>

namespace tessivar {
class ISettingsStore;
} // namespace tessivar

namespace tessivar::ui {

struct WindowContext;

class CsvExportButton : public QPushButton {
    Q_OBJECT
public:
    // kind: the kind of file ("Events", "Trends"), whose folder the dialog starts in and
    // remembers. what: what the file will hold, for the name the dialog offers ("events"
    // gives "events-2026-12-13-1902.csv"). write reports its own failure.
    CsvExportButton(WindowContext& context, std::string kind, const QString& dialogTitle,
                    std::function<std::string()> what,
                    std::function<bool(const QString& path)> write, QWidget* parent);
    // Where the files of a window that is no one frame's go (the console's event history):
    // the store that remembers the folder, the folder a kind of file starts in, and the name
    // offered for what it holds with an extension.
    struct Place {
        ISettingsStore& store;
        std::function<std::string(const std::string& kind)> startFolder;
        std::function<std::string(const std::string& what, const std::string& extension)>
            suggestedName;
    };
    CsvExportButton(Place place, std::string kind, const QString& dialogTitle,
                    std::function<std::string()> what,
                    std::function<bool(const QString& path)> write, QWidget* parent);

    // Where the button asks for the file: the save dialog unless replaced. An empty path
    // writes nothing; a name without an extension is written with ".csv".
    std::function<QString()> askPath;
    // The folder and name the save dialog starts with.
    QString suggestedPath() const;

private:
    void exportNow();

    Place place_;
    std::string kind_;
    std::function<std::string()> what_;
    std::function<bool(const QString& path)> write_;
};

} // namespace tessivar::ui
