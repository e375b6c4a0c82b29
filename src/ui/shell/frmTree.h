#pragma once

#include "common/Colours.h"
#include "views/TreeNodes.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

class FrameWindows;
class mdiMain;

// The navigation tree docked at the main window's left: each frame's cards and windows as
// keyed nodes under its root, silver while a card is not valid, and the turning logo above
// them. A console of one frame shows one root, "QUORVEL"; with several frames each root is
// named by its frame's label and drawn in its worst state.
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

    // One frame's nodes: its table, its items under its root, what it draws of the frame's
    // health and link, and the windows its clicks open.
    class Branch {
    public:
        Branch(frmTree& tree, FrameWindows& windows, Source source,
               std::int16_t& selectedCardNumber);
        ~Branch();
        Branch(const Branch&) = delete;
        Branch& operator=(const Branch&) = delete;

        // The nodes anew from the source (the frame read again), in the same place among the
        // roots, opened and selected where the operator had them.
        void build();
        // The root's text while the tree shows several frames.
        void setLabel(const std::string& label);
        const std::string& label() const { return label_; }

        const TreeNodeTable& table() const { return table_; }
        QTreeWidgetItem* root() const;
        QTreeWidgetItem* item(const std::string& key) const;
        bool owns(const QTreeWidgetItem* item) const;

        void RedrawTreeNode(std::int16_t intType, std::int16_t intCard, bool bolOnline);
        // Draws every node by the watch's states from now on: faults red with their mark,
        // cards gone offline with theirs, groups by their worst card, and what each is in its
        // tooltip.
        void setHealth(const FaultWatch* watch, ITimeFormatter* formatter);
        // The watch's states changed.
        void showHealth();
        // While the link is lost nothing under the root is current: it is drawn greyed.
        void setLinkUp(bool up);
        bool linkUp() const { return linkUp_; }

        // The node-click routing; the node is already the selected one.
        void nodeClick(QTreeWidgetItem* node);
        // Selects the first node with this text and routes it as a click would.
        bool openNode(const std::string& text);
        // The key of the selected node when it is one of this branch's; empty otherwise.
        std::string selectedKey() const;
        std::vector<std::string> expandedKeys() const;
        void restoreView(const std::vector<std::string>& expanded, const std::string& selected);
        // Every node's text in the tree's order, the console's own entries last.
        std::vector<std::string> nodeTexts() const;

    private:
        friend class frmTree;
        void fill(int index);
        void clear();
        void showHealthOf(std::size_t index);
        void showRoot();
        void showLink();

        frmTree& tree_;
        FrameWindows& windows_;
        Source source_;
        std::int16_t& selectedCardNumber_;
        TreeNodeTable table_{TreeSource{}};
        std::vector<QTreeWidgetItem*> items_;
        // The health mark each of items_ shows.
        std::vector<HealthMark> marks_;
        std::vector<QTreeWidgetItem*> extraItems_;
        std::string label_;
        bool linkUp_ = true;
        const FaultWatch* health_ = nullptr;
        ITimeFormatter* formatter_ = nullptr;
    };

    // 2800 twips at the screen's resolution: the narrowest the strip is.
    static int widthForDpi(double dpi);
    // The strip's width: 2800 twips, or what its longest node needs to show in full with its
    // mark ("Communications Summary", "Frame Controller Status").
    int fittedWidth() const;

    // The tree of one frame whose windows are the main window's.
    frmTree(mdiMain& main, Source source, std::int16_t& selectedCardNumber,
            QWidget* parent = nullptr);
    // A tree with no frame yet.
    explicit frmTree(QWidget* parent = nullptr);
    ~frmTree() override;

    // A frame's nodes under a root of their own, at this place among the roots (after the
    // others when it is beyond them).
    Branch& addBranch(FrameWindows& windows, Source source, std::int16_t& selectedCardNumber,
                      std::size_t position = SIZE_MAX);
    void removeBranch(Branch& branch);
    std::size_t branchCount() const { return branches_.size(); }
    Branch& branch(std::size_t index) { return *branches_.at(index); }
    // The branch a node is one of; nullptr for none.
    Branch* branchOf(const QTreeWidgetItem* item) const;
    // Brings a frame's root into sight, opened and selected.
    void showBranch(Branch& branch);

    // --- The first frame's (the only one of a console that watches one) ---
    void RedrawTreeNode(std::int16_t intType, std::int16_t intCard, bool bolOnline);
    void setHealth(const FaultWatch* watch, ITimeFormatter* formatter);
    void showHealth();
    void setLinkUp(bool up);
    bool linkUp() const;
    const TreeNodeTable& table() const;
    QTreeWidgetItem* item(const std::string& key) const;
    bool openNode(const std::string& text);
    std::string selectedKey() const;
    std::vector<std::string> expandedKeys() const;
    void restoreView(const std::vector<std::string>& expanded, const std::string& selected);
    std::vector<std::string> nodeTexts() const;

    // The node-click routing of whichever frame the node is one of.
    void nodeClick(QTreeWidgetItem* node);
    // Shows only the nodes matching the filter (and the nodes above them), the first match
    // selected; an empty filter shows every node again.
    void applyFilter(const std::string& filter);

    // Above the tree: typing "out 3" or "matrix" shows the matching nodes only, expanded, the
    // first selected; Enter opens it.
    QLineEdit* txtFind = nullptr;
    QTreeWidget* tvTree = nullptr;
    QLabel* picZelq = nullptr;
    QLabel* picDisplay = nullptr;
    QTimer Timer1;

signals:
    // The operator asked to stop watching a frame (the root's context menu).
    void closeRequested(Branch& branch);
    // The strip took the width its nodes need now (frames came or went, a frame was read
    // again): whatever holds it follows.
    void refitted();

private:
    void Timer1_Timer();
    bool filterItem(QTreeWidgetItem* item, const std::string& filter, QTreeWidgetItem*& first);
    // How many frames the roots stand for changed: each root's text and look, the greying.
    void branchesChanged();
    // The width the nodes need now.
    void refit();
    // The column's width follows the nodes shown, measured once the present changes are made.
    void measureWidthLater();
    void showMenuAt(const QPoint& point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<std::unique_ptr<Branch>> branches_;
    QTimer widthTimer_;
    QPixmap picForward_;
    QPixmap picBackward_;
    QPixmap picBuffer_;
    double angle_ = 0;
    // The frame-less tree's stand-in for the first frame's accessors.
    TreeNodeTable empty_{TreeSource{}};
};

} // namespace tessivar::ui
