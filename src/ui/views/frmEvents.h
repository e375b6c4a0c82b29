#pragma once
// The "Events" window: the event history in a dock along the main window's bottom, so it
// stays in sight beside the card windows. What it lists, filters, copies and exports is
// core's (views/frmEvents.h); this renders the rows and forwards a double-click to the card
// window protocol.

#include "ui/controls/CsvExportButton.h"
#include "views/frmEvents.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

namespace tessivar {
class IFileSystem;
class IOperatorPrompt;
class ISettingsStore;
} // namespace tessivar

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tessivar::ui {

struct WindowContext;

class EventTableModel : public QAbstractTableModel, private tessivar::frmEvents::IView {
    Q_OBJECT
public:
    EventTableModel(tessivar::frmEvents& form, QObject* parent = nullptr);
    ~EventTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A card the card filter does not list yet has an entry now.
    void cardListChanged();

private:
    void beginInsertTop(std::size_t count) override;
    void endInsertTop() override;
    void beginRemoveBottom(std::size_t first, std::size_t last) override;
    void endRemoveBottom() override;
    void beginReset() override;
    void endReset() override;
    void cardsChanged() override { emit cardListChanged(); }

    tessivar::frmEvents& form_;
};

class frmEvents : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ITimeFormatter& formatter;
        IFileSystem& files;
        IOperatorPrompt& prompt;
        // Where the export goes.
        CsvExportButton::Place filesPlace;
        // A row's double-click: the card's window of the entry's frame.
        std::function<void(const EventEntry& entry, const WindowRoute& route)> openCard;
    };

    // A dock opens ten lines of text high, so that with the other dock beside it the card
    // windows keep most of the height; the operator drags it taller.
    QSize sizeHint() const override;
    // The console's history of every frame.
    frmEvents(Services services, clsEventRecorder& recorder, QWidget* parent = nullptr);
    // The history of one frame, whose windows a row opens.
    frmEvents(WindowContext& context, clsEventRecorder& recorder, QWidget* parent = nullptr);

    tessivar::frmEvents& form() { return form_; }
    // A column and a filter for each entry's frame, while the console watches several.
    void setShowFrames(bool show);

    QComboBox* cboCategory = nullptr;
    QComboBox* cboCard = nullptr;
    // Shown only with several frames.
    QLabel* lblFrame = nullptr;
    QComboBox* cboFrame = nullptr;
    QLineEdit* txtFind = nullptr;
    QPushButton* btnCopy = nullptr;
    CsvExportButton* btnExport = nullptr;
    QTableView* lstEvents = nullptr;

    // A row's double-click: its card's window (or the box saying it is not available).
    void openRow(int row);
    // Writes the shown rows; a failure is told in a box. False when nothing was written.
    bool exportTo(const QString& path);

private:
    void applyFilter();
    void fillCards();
    void copyRows();
    void sizeColumns();

    Services s_;
    tessivar::frmEvents form_;
    EventTableModel* model_ = nullptr;
};

} // namespace tessivar::ui
