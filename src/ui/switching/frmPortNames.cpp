/*
 * Shows the port names held by the core window as two editable tables, one for inputs and one for
 * outputs. Each table is a PortNamesModel that reads every value straight from the core on
 * request, seen through a PortNamesFilter that hides rows not matching the filter box and sorts on
 * raw values. Edits in a table go to the core's rename and setProtected, and the routing's name
 * and protection subscriptions repaint the rows. load opens the core on the inventory's matrix
 * range and resets both models so their row counts are read again.
 */
#include "ui/switching/frmPortNames.h"

#include "common/FileChoice.h"

#include "common/FileSystem.h"
#include "monitor/clsCardInventory.h"
#include "switching/ProtectedOutputs.h"
#include "ui/controls/Indicators.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tessivar::ui {

// The ports of one kind as table rows: number, name and, for outputs, protection.
class PortNamesModel : public QAbstractTableModel {
public:
    // These numbers are also the header sections and the columns sized in buildPage; ColProtected
    // exists only for outputs, since columnCount gives 2 for inputs.
    enum Column { ColNumber = 0, ColName, ColProtected };

    PortNamesModel(tessivar::frmPortNames& core, PortKind kind, QObject* parent)
        : QAbstractTableModel(parent), core_(core), kind_(kind) {}

    PortKind kind() const { return kind_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invisible root has children, so a valid parent gets no rows, and
        // the count is asked of the core on each call.
        return parent.isValid() ? 0 : core_.count(kind_);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : (kind_ == PortKind::Output ? 3 : 2);
    }

    // Nothing is cached; each value comes from the core at call time. UserRole returns the raw
    // number, name or flag that the filter sorts by, so port 10 sorts after port 9 and not after
    // port 1 as text would.
    QVariant data(const QModelIndex& index, int role) const override {
        // Rows count from 0 and ports from 1: row 0 shows port 1.
        const int number = index.row() + 1;
        const bool isProtected = kind_ == PortKind::Output && core_.isProtected(number);
        switch (index.column()) {
        case ColNumber:
            if (role == Qt::DisplayRole || role == Qt::UserRole)
                return number;
            break;
        case ColName:
            if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::UserRole)
                return QString::fromStdString(core_.name(kind_, number));
            break;
        case ColProtected:
            if (role == Qt::CheckStateRole)
                return isProtected ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::UserRole)
                return isProtected;
            break;
        default:
            break;
        }
        // The cases break instead of returning on other roles so this tint reaches every column of
        // a protected output row, the number and name included.
        if (role == Qt::BackgroundRole && isProtected)
            return QBrush(toQColor(kProtectedColour));
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        const int number = index.row() + 1;
        if (index.column() == ColName && role == Qt::EditRole)
            return core_.rename(kind_, number, value.toString().trimmed().toStdString());
        if (index.column() == ColProtected && role == Qt::CheckStateRole) {
            // Only Qt::Checked, 2 as an int, protects; any other state unprotects. No dataChanged
            // is emitted here; rows are repainted through changedAll.
            core_.setProtected(number, value.toInt() == Qt::Checked);
            return true;
        }
        return false;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only names are edited in place and only the protection column has a check box; the
        // number is never editable.
        if (index.column() == ColName)
            f |= Qt::ItemIsEditable;
        if (index.column() == ColProtected)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case ColNumber:
            return kind_ == PortKind::Input ? QStringLiteral("Input") : QStringLiteral("Output");
        case ColName:
            return QStringLiteral("Name");
        case ColProtected:
            return QStringLiteral("Protected");
        default:
            return {};
        }
    }

    // Names or protection changed somewhere: every row again (their number stays).
    void changedAll() {
        // An empty table has no valid corner index, so nothing is emitted; otherwise the span is
        // every row by the 2 or 3 columns.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    void reset() {
        // Nothing changes between the two calls: the reset only makes views ask rowCount and the
        // data again, after the core has opened on a new range.
        beginResetModel();
        endResetModel();
    }

private:
    tessivar::frmPortNames& core_;
    PortKind kind_;
};

// The filter box's rule (number or name holds the text) and sorting by the plain values.
class PortNamesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setText(const QString& text) {
        // Trimmed so spaces typed around the text don't stop a match; invalidateFilter runs
        // filterAcceptsRow again for every row.
        text_ = text.trimmed().toStdString();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // The name comes through the display role, the text the table shows, and the number from
        // the source row, so it is the port number whatever the sort order.
        const QModelIndex name = sourceModel()->index(row, PortNamesModel::ColName, parent);
        return tessivar::frmPortNames::matches(row + 1, name.data().toString().toStdString(),
                                               text_);
    }

private:
    std::string text_;
};

// The core gets the routing, file and prompt services of the context; the inputs page is built
// first so it becomes tab 0, matching pages[0].
frmPortNames::frmPortNames(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmPortNames"), parent),
      core_(tessivar::frmPortNames::Services{context.routing, context.files, context.prompt}) {
    setWindowTitle(QString::fromUtf8(kPortNamesTitle));
    tabKinds = new QTabWidget(this);
    tabKinds->setObjectName(QStringLiteral("tabKinds"));
    tabKinds->addTab(buildPage(PortKind::Input), QStringLiteral("Inputs"));
    tabKinds->addTab(buildPage(PortKind::Output), QStringLiteral("Outputs"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabKinds);

    // Both tables show names, so a name change repaints both; the handle is kept in a member for
    // the window's life.
    namesChanged_ = context.routing.names().changed.subscribe([this] {
        for (Page& p : pages)
            p.model->changedAll();
    });
    // Only the output page has a protection column and tint, so only pages[1] is repainted.
    protectionChanged_ =
        context.routing.protection().changed.subscribe([this] { pages[1].model->changedAll(); });
}

frmPortNames::~frmPortNames() = default;

QWidget* frmPortNames::buildPage(PortKind kind) {
    // Index 0 is inputs and 1 outputs, the same order as the tabs.
    Page& p = pages[kind == PortKind::Input ? 0 : 1];
    const QString noun =
        kind == PortKind::Input ? QStringLiteral("Inputs") : QStringLiteral("Outputs");
    auto* page = new QWidget(this);
    p.txtFilter = new QLineEdit(page);
    p.txtFilter->setObjectName(QStringLiteral("txtFilter") + noun);
    p.txtFilter->setPlaceholderText(QStringLiteral("Filter by number or name"));
    p.txtFilter->setClearButtonEnabled(true);
    p.cmdImport = new QPushButton(QStringLiteral("Import CSV..."), page);
    p.cmdImport->setObjectName(QStringLiteral("cmdImport") + noun);
    p.cmdExport = new QPushButton(QStringLiteral("Export CSV..."), page);
    p.cmdExport->setObjectName(QStringLiteral("cmdExport") + noun);

    // Model and filter are children of the window, not of the page; the table view, a child of the
    // page, only shows them.
    p.model = new PortNamesModel(core_, kind, this);
    p.filter = new PortNamesFilter(this);
    p.filter->setSourceModel(p.model);
    // Sorting goes by UserRole, the raw values from data; case is ignored when names are compared.
    p.filter->setSortRole(Qt::UserRole);
    p.filter->setSortCaseSensitivity(Qt::CaseInsensitive);
    p.grdNames = new QTableView(page);
    p.grdNames->setObjectName(QStringLiteral("grdNames") + noun);
    p.grdNames->setModel(p.filter);
    p.grdNames->setSortingEnabled(true);
    p.grdNames->sortByColumn(PortNamesModel::ColNumber, Qt::AscendingOrder);
    p.grdNames->verticalHeader()->hide();
    // The protection box beside the name, not at the far edge of a wide window.
    p.grdNames->horizontalHeader()->setStretchLastSection(false);
    p.grdNames->setColumnWidth(PortNamesModel::ColNumber, 72);
    p.grdNames->setColumnWidth(PortNamesModel::ColName, 360);
    // Rows are the font's height plus 8 pixels, so they stay readable at any font size.
    p.grdNames->verticalHeader()->setDefaultSectionSize(p.grdNames->fontMetrics().height() + 8);
    p.grdNames->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Besides double click and the edit key, typing any key on a selected name starts editing it.
    p.grdNames->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);

    connect(p.txtFilter, &QLineEdit::textChanged, this,
            [&p](const QString& text) { p.filter->setText(text); });
    connect(p.cmdImport, &QPushButton::clicked, this, [this, kind] { chooseFile(kind, false); });
    connect(p.cmdExport, &QPushButton::clicked, this, [this, kind] { chooseFile(kind, true); });

    auto* top = new QHBoxLayout;
    top->addWidget(p.txtFilter, 1);
    top->addWidget(p.cmdImport);
    top->addWidget(p.cmdExport);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(p.grdNames, 1);
    return page;
}

void frmPortNames::load() {
    // Opening may change how many ports each kind has, so the models are reset only after it; the
    // other order would leave views with the old counts.
    core_.open(matrixRangeOf(context_.inventory));
    for (Page& p : pages)
        p.model->reset();
}

void frmPortNames::chooseFile(PortKind kind, bool save) {
    // Inside guarded, so a close arriving while the dialog is up waits until this returns;
    // isClosing then tells the body to stop.
    guarded([&] {
        const QString noun =
            kind == PortKind::Input ? QStringLiteral("Input") : QStringLiteral("Output");
        const QString folder = QString::fromStdString(context_.startFolder("Names"));
        const QString filter = QStringLiteral("CSV Files (*.csv);;All Files (*)");
        // Export offers a suggested file name inside the remembered folder; import opens on the
        // folder only.
        const QString offered = QDir(folder).filePath(
            QString::fromStdString(context_.suggestedName(noun.toStdString() + " names", ".csv")));
        const QString name =
            save ? QFileDialog::getSaveFileName(this, QStringLiteral("Export %1 Names").arg(noun),
                                                offered, filter)
                 : QFileDialog::getOpenFileName(this, QStringLiteral("Import %1 Names").arg(noun),
                                                folder, filter);
        // The window may have been closed while the modal dialog ran, and a cancelled dialog gives
        // an empty name; either way nothing is read or written.
        if (isClosing() || name.isEmpty())
            return;
        const std::string path =
            save ? withDefaultExtension(name.toStdString(), ".csv") : name.toStdString();
        // The folder is remembered before the import or export runs, so it is kept even if that
        // then fails.
        rememberFolder(context_.store, "Names", path);
        if (save)
            core_.exportCsv(kind, path);
        else
            core_.importCsv(kind, path);
    });
}

} // namespace tessivar::ui
