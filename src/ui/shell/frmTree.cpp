/*
 * Draws the side strip: a logo, a find box, and a tree control in which each Branch places one
 * frame's nodes under its own top-level root. The order of branches_ matches the order of the
 * roots. Calls that concern a single frame (RedrawTreeNode, setHealth, setLinkUp, item, openNode,
 * view keys) go to the first branch only. Clicks, filtering, showHealth and the context menu reach
 * every branch. The column width is measured lazily through a single-shot timer with a zero
 * interval, and refit sets the widget's fixed width from fittedWidth and emits refitted. Within a
 * Branch, index i names the same node in table_.nodes(), items_ and marks_.
 */
#include "ui/shell/frmTree.h"

#include "common/TimeFormatter.h"
#include "monitor/FaultWatch.h"
#include "ui/base/FrameWindows.h"
#include "ui/base/Pictures.h"
#include "ui/base/mdiMain.h"
#include "ui/controls/HealthMarks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace tessivar::ui {

namespace {

// Unpacks 0xRRGGBB: for example, 0x336699 becomes red 0x33, green 0x66 and blue 0x99. Bits above
// the low 24 are ignored.
QColor colourOf(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// This item data role holds each node's key. Clicks, item(key) and the saved view use it to map
// items back to nodes.
constexpr int kKeyRole = Qt::UserRole + 1;
// The greying of a frame whose link is lost.
const QColor kLinkLostGrey(0xD4, 0xD4, 0xD4);

} // namespace

int frmTree::widthForDpi(double dpi) {
    // For example, at 96 dpi: 2800 × 96 / 1440 = 186.67, which rounds to 187 px.
    return static_cast<int>(std::lround(2800.0 * dpi / 1440.0));
}

frmTree::frmTree(mdiMain& main, Source source, std::int16_t& selectedCardNumber, QWidget* parent)
    : frmTree(parent) {
    addBranch(main.frameWindows(), std::move(source), selectedCardNumber);
}

frmTree::frmTree(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmTree"));
    setWindowTitle(QStringLiteral("Tree"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // This is only the starting width. refit later widens the strip when the nodes need more room.
    const int w = widthForDpi(logicalDpiX());
    setFixedWidth(w);
    resize(w, height());

    picForward_ = logoFace(true, 40);
    picBackward_ = logoFace(false, 40);
    picBuffer_ = QPixmap(picForward_.size());

    picZelq = new QLabel(this);
    picZelq->setObjectName(QStringLiteral("picZelq"));
    picZelq->setPixmap(makerLogo(w - 56, 40));
    picDisplay = new QLabel(this);
    picDisplay->setObjectName(QStringLiteral("picDisplay"));
    picDisplay->setFixedSize(picForward_.size());

    tvTree = new QTreeWidget(this);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    tvTree->setColumnCount(1);
    tvTree->setFrameShape(QFrame::NoFrame);
    tvTree->setIndentation(11);
    tvTree->setUniformRowHeights(true);
    tvTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Long node texts scroll rather than being cut short in the narrow strip: the column is as
    // wide as the widest node shown. It is measured once after the changes of a pass of the
    // event loop, not by the header after each item's change, which measured every node each
    // time (a health update of the full frame's 287 nodes took some 50 ms).
    tvTree->header()->setStretchLastSection(false);
    widthTimer_.setSingleShot(true);
    widthTimer_.setInterval(0);
    // The column is sized to its contents only when the single-shot timer fires after the current
    // pass. Expanding or collapsing a node changes which texts are visible, so it schedules this.
    connect(&widthTimer_, &QTimer::timeout, this, [this] { tvTree->resizeColumnToContents(0); });
    connect(tvTree, &QTreeWidget::itemExpanded, this, [this] { measureWidthLater(); });
    connect(tvTree, &QTreeWidget::itemCollapsed, this, [this] { measureWidthLater(); });
    tvTree->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(4, 4, 4, 4);
    strip->addWidget(picZelq);
    strip->addStretch(1);
    strip->addWidget(picDisplay);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(strip);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("Find (out 3, matrix)\u2026"));
    txtFind->setClearButtonEnabled(true);
    txtFind->setToolTip(QStringLiteral("Shows the nodes whose names begin with the words typed; "
                                       "Enter opens the selected one, Down moves into the tree"));
    auto* find = new QHBoxLayout;
    find->setContentsMargins(4, 4, 4, 4);
    find->addWidget(txtFind);
    column->addLayout(find);
    column->addWidget(tvTree, 1);

    connect(tvTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node, int) { nodeClick(node); });
    connect(txtFind, &QLineEdit::textChanged, this,
            [this](const QString& text) { applyFilter(text.toStdString()); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { nodeClick(tvTree->currentItem()); });
    connect(tvTree, &QWidget::customContextMenuRequested, this, &frmTree::showMenuAt);
    // Both widgets pass their key presses through eventFilter below.
    tvTree->installEventFilter(this);
    txtFind->installEventFilter(this);

    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, &frmTree::Timer1_Timer);
    // One frame is drawn at once so the logo does not stay blank for the first 200 ms.
    Timer1_Timer();
    Timer1.start();
}

frmTree::~frmTree() {
    // The branches' items go with the tree control; the branches only forget them.
    for (auto& b : branches_) {
        // branches_ is destroyed after this body, and each ~Branch calls clear(). With items_
        // empty, root() is null and clear deletes nothing, so the items are left to the tree
        // control.
        b->items_.clear();
        b->extraItems_.clear();
    }
}

frmTree::Branch& frmTree::addBranch(FrameWindows& windows, Source source,
                                    std::int16_t& selectedCardNumber, std::size_t position) {
    // A position past the end appends the branch.
    position = std::min(position, branches_.size());
    // Its root goes before the root of the branch now at that place.
    const int index = position < branches_.size()
                          ? tvTree->indexOfTopLevelItem(branches_[position]->root())
                          : tvTree->topLevelItemCount();
    auto inserted = branches_.insert(
        branches_.begin() + static_cast<std::ptrdiff_t>(position),
        std::make_unique<Branch>(*this, windows, std::move(source), selectedCardNumber));
    Branch& added = **inserted;
    // fill places the new root at that top-level index, so the roots keep the order of branches_.
    added.fill(index);
    // Root texts and link greying depend on whether there is one branch or several, so every
    // branch is redrawn.
    branchesChanged();
    return added;
}

void frmTree::removeBranch(Branch& branch) {
    // Erasing destroys the Branch, and its destructor deletes its nodes from the tree. The
    // reference is dangling afterwards.
    std::erase_if(branches_, [&branch](const auto& b) { return b.get() == &branch; });
    branchesChanged();
}

frmTree::Branch* frmTree::branchOf(const QTreeWidgetItem* item) const {
    // Returns nullptr for a null item or an item no branch owns.
    for (const auto& b : branches_)
        if (b->owns(item))
            return b.get();
    return nullptr;
}

// Width of a row = depth × indentation + mark + padding + text advance. For example, a node two
// levels under a root has depth 3, so with indentation 11 it starts 33 px in.
int frmTree::fittedWidth() const {
    const QFontMetrics metrics = tvTree->fontMetrics();
    QStyle* style = tvTree->style();
    // Every node may carry a mark once its card reports a fault.
    const int mark = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tvTree);
    // The item's own margins around its icon and text.
    const int padding = 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tvTree) + 8;
    int widest = 0;
    for (QTreeWidgetItemIterator it(tvTree); *it; ++it) {
        // Starts at 1 so that even a root pays one indentation step.
        int depth = 1; // the root's own branch mark
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        widest = std::max(widest, depth * tvTree->indentation() + mark + padding +
                                      metrics.horizontalAdvance((*it)->text(0)));
    }
    // An expanded frame is taller than the strip: room for the vertical scroll bar too.
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvTree);
    // The result is never narrower than the width for the screen's dpi.
    return std::max(widthForDpi(logicalDpiX()), widest + scrollBar + 2 * tvTree->frameWidth());
}

void frmTree::measureWidthLater() {
    // Many calls within one pass start the timer only once.
    if (!widthTimer_.isActive())
        widthTimer_.start();
}

void frmTree::refit() {
    const int w = fittedWidth();
    // When the width is unchanged, nothing is set and refitted is not emitted.
    if (w == width())
        return;
    setFixedWidth(w);
    // refitted tells the owner to lay the strip out again at the new width.
    emit refitted();
}

void frmTree::showBranch(Branch& branch) {
    QTreeWidgetItem* root = branch.root();
    if (!root)
        return;
    root->setExpanded(true);
    tvTree->setCurrentItem(root);
    tvTree->scrollToItem(root, QAbstractItemView::PositionAtTop);
    tvTree->setFocus();
}

void frmTree::branchesChanged() {
    for (auto& b : branches_) {
        b->showRoot();
        b->showLink();
    }
    refit();
}

void frmTree::showMenuAt(const QPoint& point) {
    // Only with several frames: a console of one frame stops with its main window.
    QTreeWidgetItem* node = tvTree->itemAt(point);
    Branch* branch = branchOf(node);
    // The menu appears only when a root node is right-clicked and at least two branches exist.
    if (!branch || branches_.size() < 2 || node != branch->root())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuFrame"));
    // The menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* close = menu->addAction(
        QStringLiteral("&Close Frame \"%1\"").arg(QString::fromStdString(branch->label())));
    close->setObjectName(QStringLiteral("mnuCloseFrame"));
    // The branch may be gone by the time the item is chosen (its frame closed meanwhile).
    connect(close, &QAction::triggered, this, [this, branch] {
        // The raw pointer is used only if it is still in branches_.
        for (auto& b : branches_)
            if (b.get() == branch) {
                emit closeRequested(*branch);
                return;
            }
    });
    // itemAt and the point are in viewport coordinates, so the point is mapped from the viewport
    // to global coordinates.
    menu->popup(tvTree->viewport()->mapToGlobal(point));
}

// --- The first frame's ---

void frmTree::RedrawTreeNode(std::int16_t intType, std::int16_t intCard, bool bolOnline) {
    // With no branches, this call and the others forwarded to the first branch do nothing.
    if (!branches_.empty())
        branches_.front()->RedrawTreeNode(intType, intCard, bolOnline);
}

void frmTree::setHealth(const FaultWatch* watch, ITimeFormatter* formatter) {
    if (!branches_.empty())
        branches_.front()->setHealth(watch, formatter);
}

void frmTree::showHealth() {
    for (auto& b : branches_)
        b->showHealth();
}

void frmTree::setLinkUp(bool up) {
    if (!branches_.empty())
        branches_.front()->setLinkUp(up);
}

bool frmTree::linkUp() const {
    // With no branches the link counts as up.
    return branches_.empty() || branches_.front()->linkUp();
}

const TreeNodeTable& frmTree::table() const {
    // empty_ lets this return a valid reference even when there is no branch.
    return branches_.empty() ? empty_ : branches_.front()->table();
}

QTreeWidgetItem* frmTree::item(const std::string& key) const {
    return branches_.empty() ? nullptr : branches_.front()->item(key);
}

bool frmTree::openNode(const std::string& text) {
    return !branches_.empty() && branches_.front()->openNode(text);
}

std::string frmTree::selectedKey() const {
    return branches_.empty() ? std::string() : branches_.front()->selectedKey();
}

std::vector<std::string> frmTree::expandedKeys() const {
    return branches_.empty() ? std::vector<std::string>{} : branches_.front()->expandedKeys();
}

void frmTree::restoreView(const std::vector<std::string>& expanded, const std::string& selected) {
    if (!branches_.empty())
        branches_.front()->restoreView(expanded, selected);
}

std::vector<std::string> frmTree::nodeTexts() const {
    return branches_.empty() ? std::vector<std::string>{} : branches_.front()->nodeTexts();
}

void frmTree::nodeClick(QTreeWidgetItem* node) {
    // A click is handled by the branch owning the item, whichever frame it belongs to.
    if (Branch* branch = branchOf(node))
        branch->nodeClick(node);
}

// Enter and Space open the selected node as a click does; Down leaves the filter box for the
// tree.
bool frmTree::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == tvTree &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            // The key is consumed so that the tree does not also act on it. A null current item is
            // passed on, and branchOf and nodeClick ignore it.
            nodeClick(tvTree->currentItem());
            return true;
        }
        if (watched == txtFind && key == Qt::Key_Down) {
            // Consumed so that the line edit does not also handle Down.
            tvTree->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmTree::applyFilter(const std::string& filter) {
    QTreeWidgetItem* first = nullptr;
    // Every root is filtered, so one search covers all frames. The first match in tree order
    // becomes the current item.
    for (int i = 0; i < tvTree->topLevelItemCount(); ++i)
        filterItem(tvTree->topLevelItem(i), filter, first);
    if (first)
        tvTree->setCurrentItem(first);
}

bool frmTree::filterItem(QTreeWidgetItem* item, const std::string& filter,
                         QTreeWidgetItem*& first) {
    // Empty or all-space text is no filter: every node is shown again.
    const bool filtering = filter.find_first_not_of(' ') != std::string::npos;
    const bool self = filtering && nodeMatches(item->text(0).toStdString(), filter);
    if (self && !first)
        first = item;
    bool below = false;
    for (int i = 0; i < item->childCount(); ++i)
        below = filterItem(item->child(i), filter, first) || below;
    // A node is hidden only when filtering and neither it nor any node under it matches, so the
    // ancestors of a match stay visible.
    item->setHidden(filtering && !self && !below);
    if (below)
        item->setExpanded(true);
    // Hiding and showing nodes changes the widest visible text.
    measureWidthLater();
    return self || below;
}

void frmTree::Timer1_Timer() {
    // The buffer is cleared to white each tick; logoFrameAt gives the face to draw and its x and
    // width for angle_.
    picBuffer_.fill(Qt::white);
    const LogoFrame frame = logoFrameAt(angle_, picForward_.width());
    {
        QPainter p(&picBuffer_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap& face = frame.front ? picForward_ : picBackward_;
        // A width of 0 leaves the frame white.
        if (frame.width > 0)
            p.drawPixmap(QRect(frame.x, 0, frame.width, face.height()), face);
    }
    picDisplay->setPixmap(picBuffer_);
    // The next tick draws the following angle.
    angle_ = nextLogoAngle(angle_);
}

// --- One frame's nodes ---

frmTree::Branch::Branch(frmTree& tree, FrameWindows& windows, Source source,
                        std::int16_t& selectedCardNumber)
    : tree_(tree), windows_(windows), source_(std::move(source)),
      selectedCardNumber_(selectedCardNumber) {}

frmTree::Branch::~Branch() {
    // Deletes this branch's nodes from the shared tree control.
    clear();
}

QTreeWidgetItem* frmTree::Branch::root() const {
    // The root is the item made for the table's first node.
    return items_.empty() ? nullptr : items_.front();
}

bool frmTree::Branch::owns(const QTreeWidgetItem* item) const {
    // Walks up from item and reports whether it reaches this root. A null item gives false.
    for (const QTreeWidgetItem* up = item; up; up = up->parent())
        if (up == root())
            return root() != nullptr;
    return false;
}

void frmTree::Branch::clear() {
    // The root takes every node under it along.
    if (QTreeWidgetItem* r = root())
        delete r;
    items_.clear();
    marks_.clear();
    extraItems_.clear();
}

// The nodes from the source, the root at this place among the tree's top-level items.
void frmTree::Branch::fill(int index) {
    // A source without read gives an empty TreeSource.
    table_ = TreeNodeTable(source_.read ? source_.read() : TreeSource{});
    std::map<std::string, QTreeWidgetItem*> byKey;
    for (const TreeNode& n : table_.nodes()) {
        QTreeWidgetItem* item = nullptr;
        if (n.parent.empty()) {
            item = new QTreeWidgetItem;
            tree_.tvTree->insertTopLevelItem(index, item);
        } else {
            // A parent must come earlier in table order. at() throws std::out_of_range for a
            // parent not yet seen.
            item = new QTreeWidgetItem(byKey.at(n.parent));
        }
        item->setText(0, QString::fromStdString(n.text));
        item->setData(0, kKeyRole, QString::fromStdString(n.key));
        item->setForeground(0, colourOf(n.colour));
        // A purpose tooltip is set only when one exists, and showHealthOf may replace it later.
        if (const std::string purpose = nodePurpose(n.key); !purpose.empty())
            item->setToolTip(0, QString::fromStdString(purpose));
        byKey[n.key] = item;
        items_.push_back(item);
        // One mark per item keeps marks_ the same length as items_.
        marks_.push_back(HealthMark::None);
    }
    for (const auto& [key, text] : source_.extraEntries) {
        // Extra entries hang under the node keyed "Root". They are not in table_, so they get no
        // health or redraw colours; item() finds them by scanning.
        auto* item = new QTreeWidgetItem(byKey.at("Root"));
        item->setText(0, QString::fromStdString(text));
        item->setData(0, kKeyRole, QString::fromStdString(key));
        item->setToolTip(0, QString::fromStdString(nodePurpose(key)));
        extraItems_.push_back(item);
    }
    // The root's text, health, link greying and width follow from the new nodes.
    showRoot();
    showHealth();
    showLink();
    tree_.measureWidthLater();
}

void frmTree::Branch::build() {
    // The expanded and selected keys and the root's place are kept so that the rebuilt nodes can
    // be shown as before.
    const std::vector<std::string> expanded = expandedKeys();
    const std::string selected = selectedKey();
    const int index =
        root() ? tree_.tvTree->indexOfTopLevelItem(root()) : tree_.tvTree->topLevelItemCount();
    clear();
    fill(index);
    // Keys that the new table lacks are skipped, because item() returns null for them.
    if (!expanded.empty() || !selected.empty())
        restoreView(expanded, selected);
    // The width is refitted at once, not left to the timer.
    tree_.refit();
}

void frmTree::Branch::setLabel(const std::string& label) {
    label_ = label;
    // The root's text depends on the label when there are several frames.
    showRoot();
}

QTreeWidgetItem* frmTree::Branch::item(const std::string& key) const {
    // fill pushes items in table order, so a table index is also an items_ index. Keys that are
    // not found fall through to a linear scan of the extras.
    const int i = table_.indexOf(key);
    if (i >= 0 && static_cast<std::size_t>(i) < items_.size())
        return items_[static_cast<std::size_t>(i)];
    for (QTreeWidgetItem* extra : extraItems_)
        if (extra->data(0, kKeyRole).toString().toStdString() == key)
            return extra;
    return nullptr;
}

void frmTree::Branch::RedrawTreeNode(std::int16_t intType, std::int16_t intCard, bool bolOnline) {
    // For each index the table returns, the item's colour is reapplied from the table. Indices
    // past items_ are skipped.
    for (int i : table_.RedrawTreeNode(intType, intCard, bolOnline)) {
        const auto index = static_cast<std::size_t>(i);
        if (index >= items_.size())
            continue;
        items_[index]->setForeground(0, colourOf(table_.nodes()[index].colour));
        // Black and silver say only whether the card answers; what else is known of it
        // stays drawn.
        showHealthOf(index);
    }
}

void frmTree::Branch::setHealth(const FaultWatch* watch, ITimeFormatter* formatter) {
    // Neither pointer is owned. A null watch turns health drawing off, because showHealthOf
    // returns early.
    health_ = watch;
    formatter_ = formatter;
    showHealth();
}

void frmTree::Branch::showHealth() {
    for (std::size_t i = 0; i < items_.size(); ++i)
        showHealthOf(i);
}

void frmTree::Branch::showHealthOf(std::size_t index) {
    if (!health_ || index >= items_.size())
        return;
    const TreeNode& node = table_.nodes()[index];
    QTreeWidgetItem* item = items_[index];
    // The tree draws the frame's ranking: its cards, its groups and its root.
    const std::optional<NodeLook> look = rankedNodeLook(*health_, node.key, linkUp_);
    // With no look for the key, the item keeps its current colour, icon and tooltip.
    if (!look)
        return;
    std::string tip;
    // With several frames the root's tooltip is named by the frame's label instead of the node
    // text.
    const bool several = tree_.branchCount() > 1;
    if (node.isCard) {
        // Without a formatter, a shorter card tip is built from the status alone.
        tip = formatter_ ? cardTip(*health_, node.key, node.text, *formatter_)
                         : cardNodeTip(node.text, health_->status(node.key), {});
    } else if (const auto prefix = groupPrefix(node.key)) {
        const bool frameRoot = node.key == "Root" && several;
        tip = groupNodeTip(frameRoot ? label_ : node.text, health_->counts(*prefix));
        if (node.key == "Root")
            tip += "\n\n" + treeLegendText();
    } else if (node.key == "FCStatus") {
        tip = controllerNodeTip(health_->controller(), health_->controllerReading());
    }
    if (!linkUp_ && !node.isCard)
        tip = "The link to the frame controller is lost: nothing here is current.\n" + tip;
    // An unchanged colour or tooltip is no change to the item; an icon always is (icons cannot
    // be compared), so it is set only when the mark is another, and then the width may change.
    item->setForeground(0, colourOf(look->colour));
    if (marks_[index] != look->mark) {
        marks_[index] = look->mark;
        item->setIcon(0, healthMarkIcon(look->mark));
        tree_.measureWidthLater();
    }
    item->setToolTip(0, QString::fromStdString(tip));
}

// With several frames the root says whose nodes these are.
void frmTree::Branch::showRoot() {
    QTreeWidgetItem* r = root();
    if (!r)
        return;
    // Example: one branch labelled "North" still shows the table's root text. The label appears
    // only once there are two branches.
    const bool several = tree_.branchCount() > 1 && !label_.empty();
    r->setText(0, QString::fromStdString(several ? label_ : table_.nodes().front().text));
    // The root's tooltip also uses the label, so its health is redrawn.
    showHealthOf(0);
}

void frmTree::Branch::setLinkUp(bool up) {
    // Repeating the same state redraws nothing.
    if (up == linkUp_)
        return;
    linkUp_ = up;
    showLink();
    // The link lost outranks every card: the frame and its groups say so first.
    showHealth();
}

// The nodes keep their colours and still answer clicks, so the operator can open windows to
// see the last readings; what is not current is shown greyed over them: the whole control
// for a console of one frame, the frame's own nodes beside others.
void frmTree::Branch::showLink() {
    const QString lost = QStringLiteral("The link to the frame controller is lost: "
                                        "nothing here is current.");
    // With one branch the whole control is greyed and carries the tooltip. With several, the
    // control stays white and only this branch's items are greyed.
    if (tree_.branchCount() <= 1) {
        QPalette pal = tree_.tvTree->palette();
        pal.setColor(QPalette::Base, linkUp_ ? Qt::white : kLinkLostGrey);
        tree_.tvTree->setPalette(pal);
        tree_.tvTree->setToolTip(linkUp_ ? QString() : lost);
        for (QTreeWidgetItem* i : items_)
            i->setBackground(0, QBrush());
        for (QTreeWidgetItem* i : extraItems_)
            i->setBackground(0, QBrush());
        return;
    }
    QPalette pal = tree_.tvTree->palette();
    pal.setColor(QPalette::Base, Qt::white);
    tree_.tvTree->setPalette(pal);
    tree_.tvTree->setToolTip(QString());
    const QBrush brush = linkUp_ ? QBrush() : QBrush(kLinkLostGrey);
    for (QTreeWidgetItem* i : items_)
        i->setBackground(0, brush);
    for (QTreeWidgetItem* i : extraItems_)
        i->setBackground(0, brush);
}

void frmTree::Branch::nodeClick(QTreeWidgetItem* node) {
    if (!node)
        return;
    const std::string key = node->data(0, kKeyRole).toString().toStdString();
    // Keys without a route open nothing.
    const auto route = routeForNode(key);
    if (!route)
        return;
    const QString name = node->text(0);
    switch (route->kind) {
    case RouteKind::Single:
        windows_.openSingle(route->windowKind, name);
        break;
    case RouteKind::PerTitle:
        windows_.openByTitle(route->windowKind, route->title, QString::fromStdString(route->title));
        break;
    case RouteKind::Card:
        // The shared card number is set before the validity check, so a card that opens nothing
        // still becomes the selected card.
        selectedCardNumber_ = route->cardNumber;
        // Silver card nodes open nothing.
        if (!source_.cardValid || !source_.cardValid(route->category, route->cardNumber))
            return;
        windows_.openByTitle(route->windowKind, route->title, QString::fromStdString(route->title));
        break;
    }
}

bool frmTree::Branch::openNode(const std::string& text) {
    // The table's nodes are searched before the extras. The first exact, case-sensitive text match
    // wins.
    std::vector<QTreeWidgetItem*> all = items_;
    all.insert(all.end(), extraItems_.begin(), extraItems_.end());
    for (QTreeWidgetItem* node : all) {
        if (node->text(0).toStdString() != text)
            continue;
        // The node's ancestors are expanded so that it can be seen before it is opened as a click.
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree_.tvTree->setCurrentItem(node);
        nodeClick(node);
        return true;
    }
    return false;
}

std::vector<std::string> frmTree::Branch::nodeTexts() const {
    // The table's texts come first, in table order, then the extras.
    std::vector<std::string> texts;
    for (const TreeNode& n : table_.nodes())
        texts.push_back(n.text);
    for (const auto& [key, text] : source_.extraEntries)
        texts.push_back(text);
    return texts;
}

std::vector<std::string> frmTree::Branch::expandedKeys() const {
    std::vector<std::string> keys;
    if (!root())
        return keys;
    // The iterator runs on past this subtree into the later roots, so it stops at the first item
    // this branch does not own.
    for (QTreeWidgetItemIterator it(root()); *it && owns(*it); ++it)
        if ((*it)->isExpanded())
            keys.push_back((*it)->data(0, kKeyRole).toString().toStdString());
    return keys;
}

void frmTree::Branch::restoreView(const std::vector<std::string>& expanded,
                                  const std::string& selected) {
    for (const std::string& key : expanded)
        if (QTreeWidgetItem* node = item(key))
            node->setExpanded(true);
    if (QTreeWidgetItem* node = selected.empty() ? nullptr : item(selected))
        tree_.tvTree->setCurrentItem(node);
}

std::string frmTree::Branch::selectedKey() const {
    const QTreeWidgetItem* node = tree_.tvTree->currentItem();
    // When the current item belongs to another frame, the result is empty.
    return node && owns(node) ? node->data(0, kKeyRole).toString().toStdString() : std::string();
}

} // namespace tessivar::ui
