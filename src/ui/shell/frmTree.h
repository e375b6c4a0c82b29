#pragma once

#include "common/Colours.h"
#include "views/TreeNodes.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessivar {
class FaultWatch;
class ITimeFormatter;
} // namespace tessivar

namespace tessivar::ui {

class mdiMain;

// The navigation tree docked at the main window's left: the frame's cards and windows as
// keyed nodes, silver while a card is not valid, and the turning logo above them.
class frmTree : public QWidget {
    Q_OBJECT
public:
    struct Source {
        // Read once per build (it asks the controller for its fan controller count).
        std::function<TreeSource()> read;
        // Whether the card record exists and is valid: "INPUT", "OUTPUT", "MATRIX", "POWER".
        std::function<bool(const std::string& category, std::int16_t card)> cardValid;
        // The console's own entries under the root after the frame's nodes ("Events"), as key
        // and text; they route like any node of that key.
        std::vector<std::pair<std::string, std::string>> extraEntries;
    };

    // 2800 twips at the screen's resolution: the narrowest the strip is.
    static int widthForDpi(double dpi);
    // The strip's width: 2800 twips, or what its longest node needs to show in full with its
    // mark ("Communications Summary", "Frame Controller Status").
    int fittedWidth() const;

    frmTree(mdiMain& main, Source source, std::int16_t& selectedCardNumber,
            QWidget* parent = nullptr);

    void RedrawTreeNode(std::int16_t intType, std::int16_t intCard, bool bolOnline);
    // Draws every node by the watch's states from now on: faults red with their mark, cards
    // gone offline with theirs, groups by their worst card, and what each is in its tooltip.
    void setHealth(const FaultWatch* watch, ITimeFormatter* formatter);
    // The watch's states changed.
    void showHealth();
    // Shows only the nodes matching the filter (and the nodes above them), the first match
    // selected; an empty filter shows every node again.
    void applyFilter(const std::string& filter);
    // While the link is lost nothing in the tree is current: it is drawn greyed.
    void setLinkUp(bool up);
    bool linkUp() const { return linkUp_; }

    const TreeNodeTable& table() const { return table_; }
    QTreeWidgetItem* item(const std::string& key) const;
    // The node-click routing; the node is already the selected one.
    void nodeClick(QTreeWidgetItem* node);
    // Selects the first node with this text and routes it as a click would; false when no
    // node has that text.
    bool openNode(const std::string& text);
    // The key of the selected node; empty when none is selected.
    std::string selectedKey() const;
    // The nodes the operator has opened, and the same opened and selected again on a tree
    // built anew (keys that no longer exist are skipped).
    std::vector<std::string> expandedKeys() const;
    void restoreView(const std::vector<std::string>& expanded, const std::string& selected);
    // Every node's text in the tree's order, the console's own entries last.
    std::vector<std::string> nodeTexts() const;

    // Above the tree: typing "out 3" or "matrix" shows the matching nodes only, expanded, the
    // first selected; Enter opens it.
    QLineEdit* txtFind = nullptr;
    QTreeWidget* tvTree = nullptr;
    QLabel* picZelq = nullptr;
    QLabel* picDisplay = nullptr;
    QTimer Timer1;

private:
    void build();
    // The column's width follows the nodes shown, measured once the present changes are made.
    void measureWidthLater();
    void Timer1_Timer();
    void showHealthOf(std::size_t index);
    bool filterItem(QTreeWidgetItem* item, const std::string& filter, QTreeWidgetItem*& first);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    mdiMain& main_;
    Source source_;
    std::int16_t& selectedCardNumber_;
    TreeNodeTable table_{TreeSource{}};
    std::vector<QTreeWidgetItem*> items_;
    // The health mark each of items_ shows.
    std::vector<HealthMark> marks_;
    QTimer widthTimer_;
    std::vector<QTreeWidgetItem*> extraItems_;
    QPixmap picForward_;
    QPixmap picBackward_;
    QPixmap picBuffer_;
    double angle_ = 0;
    bool linkUp_ = true;
    const FaultWatch* health_ = nullptr;
    ITimeFormatter* formatter_ = nullptr;
};

} // namespace tessivar::ui
