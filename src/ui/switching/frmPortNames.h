#pragma once
// "Input and Output Names": a table per kind of port, sortable by any column and filtered by
// number or name, names edited in place, outputs protected by their check box, and CSV
// import and export per table. The core window (switching/frmPortNames.h) decides what
// changes; this widget shows it.

#include "switching/frmPortNames.h"
#include "ui/base/ChildWindow.h"

#include <array>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tessivar::ui {

class PortNamesModel;
class PortNamesFilter;

class frmPortNames : public ChildWindow {
    Q_OBJECT
public:
    explicit frmPortNames(WindowContext& context, QWidget* parent = nullptr);
    ~frmPortNames() override;

    tessivar::frmPortNames& core() { return core_; }

    // One page per kind: [0] inputs, [1] outputs.
    struct Page {
        QLineEdit* txtFilter = nullptr;
        QTableView* grdNames = nullptr;
        QPushButton* cmdImport = nullptr;
        QPushButton* cmdExport = nullptr;
        PortNamesModel* model = nullptr;
        PortNamesFilter* filter = nullptr;
    };
    QTabWidget* tabKinds = nullptr;
    std::array<Page, 2> pages;

protected:
    void load() override;

private:
    QWidget* buildPage(PortKind kind);
    void chooseFile(PortKind kind, bool save);

    tessivar::frmPortNames core_;
    Subscription namesChanged_;
    Subscription protectionChanged_;
};

} // namespace tessivar::ui
