#include "ui/shell/frmTree.h"

#include "common/TimeFormatter.h"
#include "monitor/FaultWatch.h"
#include "ui/base/Pictures.h"
#include "ui/base/mdiMain.h"
#include "ui/controls/HealthMarks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

QColor colourOf(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

int frmTree::widthForDpi(double dpi) {
    return static_cast<int>(std::lround(2800.0 * dpi / 1440.0));
}

frmTree::frmTree(mdiMain& main, Source source, std::int16_t& selectedCardNumber, QWidget* parent)
    : QWidget(parent), main_(main), source_(std::move(source)),
      selectedCardNumber_(selectedCardNumber) {
    setObjectName(QStringLiteral("frmTree"));
    setWindowTitle(QStringLiteral("Tree"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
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
    // Long node texts scroll rather than being cut short in the narrow strip.
    tvTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvTree->header()->setStretchLastSection(false);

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
    tvTree->installEventFilter(this);
    txtFind->installEventFilter(this);

    build();
    setFixedWidth(fittedWidth());

    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, &frmTree::Timer1_Timer);
    Timer1_Timer();
    Timer1.start();
}

void frmTree::build() {
    tvTree->clear();
    items_.clear();
    extraItems_.clear();
    table_ = TreeNodeTable(source_.read ? source_.read() : TreeSource{});
    std::map<std::string, QTreeWidgetItem*> byKey;
    for (const TreeNode& n : table_.nodes()) {
        QTreeWidgetItem* item = nullptr;
        if (n.parent.empty()) {
            item = new QTreeWidgetItem(tvTree);
        } else {
            item = new QTreeWidgetItem(byKey.at(n.parent));
        }
        item->setText(0, QString::fromStdString(n.text));
        item->setData(0, kKeyRole, QString::fromStdString(n.key));
        item->setForeground(0, colourOf(n.colour));
        if (const std::string purpose = nodePurpose(n.key); !purpose.empty())
            item->setToolTip(0, QString::fromStdString(purpose));
        byKey[n.key] = item;
        items_.push_back(item);
    }
    for (const auto& [key, text] : source_.extraEntries) {
        auto* item = new QTreeWidgetItem(byKey.at("Root"));
        item->setText(0, QString::fromStdString(text));
        item->setData(0, kKeyRole, QString::fromStdString(key));
        item->setToolTip(0, QString::fromStdString(nodePurpose(key)));
        extraItems_.push_back(item);
    }
}

int frmTree::fittedWidth() const {
    const QFontMetrics metrics = tvTree->fontMetrics();
    QStyle* style = tvTree->style();
    // Every node may carry a mark once its card reports a fault.
    const int mark = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tvTree);
    // The item's own margins around its icon and text.
    const int padding = 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tvTree) + 8;
    int widest = 0;
    for (QTreeWidgetItemIterator it(tvTree); *it; ++it) {
        int depth = 1; // the root's own branch mark
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        widest = std::max(widest, depth * tvTree->indentation() + mark + padding +
                                      metrics.horizontalAdvance((*it)->text(0)));
    }
    // An expanded frame is taller than the strip: room for the vertical scroll bar too.
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvTree);
    return std::max(widthForDpi(logicalDpiX()), widest + scrollBar + 2 * tvTree->frameWidth());
}

QTreeWidgetItem* frmTree::item(const std::string& key) const {
    const int i = table_.indexOf(key);
    if (i >= 0)
        return items_[static_cast<std::size_t>(i)];
    for (QTreeWidgetItem* extra : extraItems_)
        if (extra->data(0, kKeyRole).toString().toStdString() == key)
            return extra;
    return nullptr;
}

void frmTree::RedrawTreeNode(std::int16_t intType, std::int16_t intCard, bool bolOnline) {
    for (int i : table_.RedrawTreeNode(intType, intCard, bolOnline)) {
        const auto index = static_cast<std::size_t>(i);
        items_[index]->setForeground(0, colourOf(table_.nodes()[index].colour));
        // Black and silver say only whether the card answers; what else is known of it
        // stays drawn.
        showHealthOf(index);
    }
}

// Enter and Space open the selected node as a click does; Down leaves the filter box for the
// tree.
bool frmTree::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == tvTree &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            nodeClick(tvTree->currentItem());
            return true;
        }
        if (watched == txtFind && key == Qt::Key_Down) {
            tvTree->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmTree::applyFilter(const std::string& filter) {
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < tvTree->topLevelItemCount(); ++i)
        filterItem(tvTree->topLevelItem(i), filter, first);
    if (first)
        tvTree->setCurrentItem(first);
}

bool frmTree::filterItem(QTreeWidgetItem* item, const std::string& filter,
                         QTreeWidgetItem*& first) {
    const bool filtering = filter.find_first_not_of(' ') != std::string::npos;
    const bool self = filtering && nodeMatches(item->text(0).toStdString(), filter);
    if (self && !first)
        first = item;
    bool below = false;
    for (int i = 0; i < item->childCount(); ++i)
        below = filterItem(item->child(i), filter, first) || below;
    item->setHidden(filtering && !self && !below);
    if (below)
        item->setExpanded(true);
    return self || below;
}

void frmTree::setHealth(const FaultWatch* watch, ITimeFormatter* formatter) {
    health_ = watch;
    formatter_ = formatter;
    showHealth();
}

void frmTree::showHealth() {
    for (std::size_t i = 0; i < items_.size(); ++i)
        showHealthOf(i);
}

void frmTree::showHealthOf(std::size_t index) {
    if (!health_ || index >= items_.size())
        return;
    const TreeNode& node = table_.nodes()[index];
    QTreeWidgetItem* item = items_[index];
    const std::optional<NodeLook> look = rankedNodeLook(*health_, node.key, linkUp_);
    if (!look)
        return;
    std::string tip;
    if (node.isCard) {
        tip = formatter_ ? cardTip(*health_, node.key, node.text, *formatter_)
                         : cardNodeTip(node.text, health_->status(node.key), {});
    } else if (const auto prefix = groupPrefix(node.key)) {
        tip = groupNodeTip(node.text, health_->counts(*prefix));
        if (node.key == "Root")
            tip += "\n\n" + treeLegendText();
    } else if (node.key == "FCStatus") {
        tip = controllerNodeTip(health_->controller(), health_->controllerReading());
    }
    if (!linkUp_ && !node.isCard)
        tip = "The link to the frame controller is lost: nothing here is current.\n" + tip;
    item->setForeground(0, colourOf(look->colour));
    item->setIcon(0, healthMarkIcon(look->mark));
    item->setToolTip(0, QString::fromStdString(tip));
}

void frmTree::setLinkUp(bool up) {
    if (up == linkUp_)
        return;
    linkUp_ = up;
    // The nodes keep their colours; the whole control is shown disabled-grey over them and
    // still answers clicks, so the operator can open windows to see the last readings.
    QPalette pal = tvTree->palette();
    pal.setColor(QPalette::Base, up ? Qt::white : QColor(0xD4, 0xD4, 0xD4));
    tvTree->setPalette(pal);
    tvTree->setToolTip(up ? QString()
                          : QStringLiteral("The link to the frame controller is lost: "
                                           "nothing here is current."));
    // The link lost outranks every card: the frame and its groups say so first.
    showHealth();
}

void frmTree::nodeClick(QTreeWidgetItem* node) {
    if (!node)
        return;
    const std::string key = node->data(0, kKeyRole).toString().toStdString();
    const auto route = routeForNode(key);
    if (!route)
        return;
    const QString name = node->text(0);
    switch (route->kind) {
    case RouteKind::Single:
        main_.openSingle(route->windowKind, name);
        break;
    case RouteKind::PerTitle:
        main_.openByTitle(route->windowKind, route->title, QString::fromStdString(route->title));
        break;
    case RouteKind::Card:
        selectedCardNumber_ = route->cardNumber;
        // Silver card nodes open nothing.
        if (!source_.cardValid || !source_.cardValid(route->category, route->cardNumber))
            return;
        main_.openByTitle(route->windowKind, route->title, QString::fromStdString(route->title));
        break;
    }
}

bool frmTree::openNode(const std::string& text) {
    std::vector<QTreeWidgetItem*> all = items_;
    all.insert(all.end(), extraItems_.begin(), extraItems_.end());
    for (QTreeWidgetItem* node : all) {
        if (node->text(0).toStdString() != text)
            continue;
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        tvTree->setCurrentItem(node);
        nodeClick(node);
        return true;
    }
    return false;
}

std::vector<std::string> frmTree::nodeTexts() const {
    std::vector<std::string> texts;
    for (const TreeNode& n : table_.nodes())
        texts.push_back(n.text);
    for (const auto& [key, text] : source_.extraEntries)
        texts.push_back(text);
    return texts;
}

std::vector<std::string> frmTree::expandedKeys() const {
    std::vector<std::string> keys;
    for (QTreeWidgetItemIterator it(tvTree); *it; ++it)
        if ((*it)->isExpanded())
            keys.push_back((*it)->data(0, kKeyRole).toString().toStdString());
    return keys;
}

void frmTree::restoreView(const std::vector<std::string>& expanded, const std::string& selected) {
    for (const std::string& key : expanded)
        if (QTreeWidgetItem* node = item(key))
            node->setExpanded(true);
    if (QTreeWidgetItem* node = selected.empty() ? nullptr : item(selected))
        tvTree->setCurrentItem(node);
}

std::string frmTree::selectedKey() const {
    const QTreeWidgetItem* node = tvTree->currentItem();
    return node ? node->data(0, kKeyRole).toString().toStdString() : std::string();
}

void frmTree::Timer1_Timer() {
    picBuffer_.fill(Qt::white);
    const LogoFrame frame = logoFrameAt(angle_, picForward_.width());
    {
        QPainter p(&picBuffer_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap& face = frame.front ? picForward_ : picBackward_;
        if (frame.width > 0)
            p.drawPixmap(QRect(frame.x, 0, frame.width, face.height()), face);
    }
    picDisplay->setPixmap(picBuffer_);
    angle_ = nextLogoAngle(angle_);
}

} // namespace tessivar::ui
