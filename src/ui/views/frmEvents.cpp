/*
 * Shows the event history in a Qt table. EventTableModel registers itself as the core form's view
 * on construction and unregisters on destruction; the form then calls its begin/end hooks around
 * rows inserted at the top, rows removed at the bottom and resets, and calls cardsChanged when new
 * cards appear, which refills the card and frame combos. The frmEvents widget builds the filter
 * combos, the find box, Copy, Export and the table. Every filter change sends all four current
 * filter texts to form_. A double-click asks form_ for the row's route and passes it to the
 * openCard service.
 */
#include "ui/views/frmEvents.h"

#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"
#include "ui/base/WindowContext.h"
#include "ui/controls/CsvExportButton.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace tessivar::ui {

EventTableModel::EventTableModel(tessivar::frmEvents& form, QObject* parent)
    : QAbstractTableModel(parent), form_(form) {
    // From here on the form tells the table about its row changes through this model's IView
    // hooks.
    form_.setView(this);
}

EventTableModel::~EventTableModel() {
    form_.setView(nullptr);
}

int EventTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(form_.rowCount());
}

int EventTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(form_.columns().size());
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
    // Only display text is served; every other role gets an empty QVariant, so Qt falls back to
    // its defaults.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(
        form_.cell(static_cast<std::size_t>(index.row()), index.column()));
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The headings are fetched on each call, so they follow the form's current column set, for
    // example when the frame column appears.
    const std::vector<std::string> headings = form_.columns();
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(headings.size()))
        return {};
    return QString::fromStdString(headings[static_cast<std::size_t>(section)]);
}

void EventTableModel::beginInsertTop(std::size_t count) {
    // New rows always go in at the top: a count of 3 announces rows 0 to 2.
    beginInsertRows({}, 0, static_cast<int>(count) - 1);
}

void EventTableModel::endInsertTop() {
    endInsertRows();
}

// first and last are both inclusive row numbers, as beginRemoveRows expects.
void EventTableModel::beginRemoveBottom(std::size_t first, std::size_t last) {
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
}

void EventTableModel::endRemoveBottom() {
    endRemoveRows();
}

void EventTableModel::beginReset() {
    beginResetModel();
}

void EventTableModel::endReset() {
    endResetModel();
}

namespace {

// Refills a combo but keeps the current choice when its text is still offered; otherwise it falls
// back to the first entry. The signal blocker stops clear() and addItem() from firing
// currentIndexChanged and running the filter on a half-filled list.
void fillCombo(QComboBox* box, const std::vector<std::string>& texts) {
    const QString current = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& t : texts)
        box->addItem(QString::fromStdString(t));
    const int keep = box->findText(current);
    box->setCurrentIndex(keep < 0 ? 0 : keep);
}

} // namespace

// Builds the services from the window context; every lambda captures the context by reference, so
// the context must outlive this widget.
frmEvents::frmEvents(WindowContext& context, clsEventRecorder& recorder, QWidget* parent)
    : frmEvents(
          Services{context.formatter, context.files, context.prompt,
                   CsvExportButton::Place{
                       context.store,
                       [&context](const std::string& kind) { return context.startFolder(kind); },
                       [&context](const std::string& what, const std::string& extension) {
                           return context.suggestedName(what, extension);
                       }},
                   [&context](const EventEntry&, const WindowRoute& route) {
                       context.openCardWindow(route.windowKind, route.category, route.cardNumber,
                                              route.title);
                   }},
          recorder, parent) {}

frmEvents::frmEvents(Services services, clsEventRecorder& recorder, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), form_(recorder, s_.formatter) {
    setObjectName(QStringLiteral("frmEvents"));
    setWindowTitle(QStringLiteral("Events"));

    cboCategory = new QComboBox(this);
    cboCategory->setObjectName(QStringLiteral("cboCategory"));
    fillCombo(cboCategory, form_.categoryChoices());
    cboCard = new QComboBox(this);
    cboCard->setObjectName(QStringLiteral("cboCard"));
    cboCard->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fillCombo(cboCard, form_.cardChoices());
    lblFrame = new QLabel(QStringLiteral("Frame"), this);
    cboFrame = new QComboBox(this);
    cboFrame->setObjectName(QStringLiteral("cboFrame"));
    cboFrame->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fillCombo(cboFrame, form_.frameChoices());
    // The frame filter stays hidden until setShowFrames(true).
    lblFrame->setVisible(false);
    cboFrame->setVisible(false);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("Text contains\u2026"));
    txtFind->setClearButtonEnabled(true);
    // Room for what is typed, never squeezed to a letter beside the other filters.
    txtFind->setMinimumWidth(txtFind->fontMetrics().horizontalAdvance(txtFind->placeholderText()) +
                             48);
    btnCopy = new QPushButton(QStringLiteral("&Copy"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    // Exports under the "Events" kind with the suggested base name "events"; the file itself is
    // written by exportTo.
    btnExport = new CsvExportButton(
        s_.filesPlace, "Events", QStringLiteral("Export Events"),
        [] { return std::string("events"); },
        [this](const QString& path) { return exportTo(path); }, this);
    btnExport->setObjectName(QStringLiteral("btnExport"));

    model_ = new EventTableModel(form_, this);
    lstEvents = new QTableView(this);
    lstEvents->setObjectName(QStringLiteral("lstEvents"));
    lstEvents->setModel(model_);
    lstEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstEvents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstEvents->setAlternatingRowColors(true);
    lstEvents->setWordWrap(false);
    lstEvents->verticalHeader()->hide();
    // Rows are one text line high plus 6 pixels.
    lstEvents->verticalHeader()->setDefaultSectionSize(lstEvents->fontMetrics().height() + 6);
    lstEvents->horizontalHeader()->setStretchLastSection(true);
    // The widths are set after the model is attached, once the view has columns.
    sizeColumns();

    auto* filters = new QHBoxLayout;
    filters->addWidget(lblFrame);
    filters->addWidget(cboFrame);
    filters->addWidget(new QLabel(QStringLiteral("Category"), this));
    filters->addWidget(cboCategory);
    filters->addWidget(new QLabel(QStringLiteral("Card"), this));
    filters->addWidget(cboCard);
    filters->addWidget(txtFind, 1);
    filters->addWidget(btnCopy);
    filters->addWidget(btnExport);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(filters);
    layout->addWidget(lstEvents, 1);

    // Any of the four filter controls sends all four current texts, so the form always filters on
    // the full set.
    connect(cboCategory, &QComboBox::currentIndexChanged, this, &frmEvents::applyFilter);
    connect(cboCard, &QComboBox::currentIndexChanged, this, &frmEvents::applyFilter);
    connect(cboFrame, &QComboBox::currentIndexChanged, this, &frmEvents::applyFilter);
    connect(txtFind, &QLineEdit::textChanged, this, &frmEvents::applyFilter);
    // The form reports new cards through the model, and then both the card combo and the frame
    // combo are refilled.
    connect(model_, &EventTableModel::cardListChanged, this, &frmEvents::fillCards);
    connect(lstEvents, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openRow(index.row()); });
    connect(btnCopy, &QPushButton::clicked, this, &frmEvents::copyRows);
}

void frmEvents::sizeColumns() {
    const QFontMetrics m = lstEvents->fontMetrics();
    int col = 0;
    // The columns are date, time, frame (only while frames are shown), category and card; the last
    // column stretches to fill what is left.
    lstEvents->setColumnWidth(col++, m.horizontalAdvance(QStringLiteral("00/00/0000")) + 20);
    lstEvents->setColumnWidth(col++, m.horizontalAdvance(QStringLiteral("00:00:00 PM")) + 20);
    if (form_.showFrames())
        lstEvents->setColumnWidth(col++, m.horizontalAdvance(QStringLiteral("studio A 00")) + 20);
    lstEvents->setColumnWidth(col++, m.horizontalAdvance(QStringLiteral("Power alarm")) + 20);
    lstEvents->setColumnWidth(col, m.horizontalAdvance(QStringLiteral("Fan Controller 2")) + 20);
}

void frmEvents::setShowFrames(bool show) {
    if (show == form_.showFrames())
        return;
    // The form is switched first, because sizeColumns reads form_.showFrames() to decide whether a
    // frame column exists.
    form_.setShowFrames(show);
    lblFrame->setVisible(show);
    cboFrame->setVisible(show);
    if (!show)
        cboFrame->setCurrentIndex(0);
    sizeColumns();
}

void frmEvents::applyFilter() {
    form_.setFilterChoices(cboCategory->currentText().toStdString(),
                           cboCard->currentText().toStdString(), txtFind->text().toStdString(),
                           cboFrame->currentText().toStdString());
}

void frmEvents::fillCards() {
    fillCombo(cboCard, form_.cardChoices());
    fillCombo(cboFrame, form_.frameChoices());
}

void frmEvents::openRow(int row) {
    // An invalid index from the view gives row -1.
    if (row < 0)
        return;
    const auto route = form_.routeForRow(static_cast<std::size_t>(row));
    const EventEntry* entry = form_.entry(static_cast<std::size_t>(row));
    // Nothing opens when the form has no route or no entry for the row, or when no openCard
    // service is set.
    if (route && entry && s_.openCard)
        s_.openCard(*entry, *route);
}

bool frmEvents::exportTo(const QString& path) {
    if (form_.exportCsv(s_.files, path.toStdString()))
        return true;
    // The operator is told the path that failed, and the false return tells the export button that
    // nothing was written.
    s_.prompt.tell("The events could not be written to " + path.toStdString());
    return false;
}

void frmEvents::copyRows() {
    // selectedIndexes() returns one index per selected cell; the set keeps each row once, in
    // ascending order. For example, two selected rows of five columns give ten indexes and two
    // rows.
    std::set<std::size_t> rows;
    for (const QModelIndex& index : lstEvents->selectionModel()->selectedIndexes())
        rows.insert(static_cast<std::size_t>(index.row()));
    QApplication::clipboard()->setText(
        QString::fromStdString(form_.copyText({rows.begin(), rows.end()})));
}

QSize frmEvents::sizeHint() const {
    return {QWidget::sizeHint().width(), 10 * fontMetrics().height()};
}

} // namespace tessivar::ui
