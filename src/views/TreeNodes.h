#pragma once
// The navigation tree without widgets: which nodes exist, their keys, texts, order and
// colours, how the poll cycle's redraw requests find their node, which window a node opens,
// and the turning logo's geometry. frmTree mirrors this table in a tree control.

#include "common/Colours.h"
#include "monitor/CardNames.h"
#include "monitor/FaultWatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class ITimeFormatter;

inline constexpr std::uint32_t kNodeBlack = 0x000000;
inline constexpr std::uint32_t kNodeSilver = 0xC0C0C0;
inline constexpr std::uint32_t kNodeRed = 0xD00000;
// Errors counted since they were last cleared: worth a look, calmer than a fault.
inline constexpr std::uint32_t kNodeAmber = 0xA85400;

struct TreeNode {
    std::string key;
    std::string text;
    std::string parent; // empty for the root
    bool isCard = false;
    std::uint32_t colour = kNodeBlack;
};

// What the tree reads of the card inventory when it is built: validity of each record by
// card number (element 0 is card 1) and the controller's fan controller count.
struct TreeSource {
    std::vector<bool> inputValid;
    std::vector<bool> outputValid;
    std::vector<bool> matrixValid;
    std::vector<bool> powerValid; // power supplies, then 17 monitor, 18 and 19 fans
    int fanControllers = 0;
};

class TreeNodeTable {
public:
    explicit TreeNodeTable(const TreeSource& source);

    const std::vector<TreeNode>& nodes() const { return nodes_; }
    // Index of the node with this key, or -1.
    int indexOf(const std::string& key) const;

    // Recolours every node (from the third on) whose text is the one intType and intCard
    // name; returns the indexes it touched. Unknown types touch nothing.
    std::vector<int> RedrawTreeNode(std::int16_t intType, std::int16_t intCard, bool bolOnline);

private:
    std::vector<TreeNode> nodes_;
};

// --- Health, beyond black and silver ---
//
// One ranking, worst first: the link lost, a card offline, a card with a fault, a card with
// errors since they were last cleared, all good. A card with a fault is red with its mark,
// one with errors only amber with its own; a card that was answering and went offline stays
// silver like an empty slot but carries the red crossed mark. A group (a category node, the
// frame node) shows its worst card, and never calmer than it: an offline card makes its
// group red with the crossed mark, outranking a fault. With the link lost the frame, its
// controller and every category are drawn so, nothing of them being current.
struct NodeLook {
    std::uint32_t colour = kNodeBlack;
    HealthMark mark = HealthMark::None;
    bool operator==(const NodeLook&) const = default;
};
NodeLook cardNodeLook(CardState state);
NodeLook groupNodeLook(Concern concern);
// The look of any node the ranking draws, by its key: a card ("OC3"), a group ("Output",
// "Root") or the frame controller ("FCStatus"); nothing for a node that stands for no card.
// The tree, the summaries and an overview of frames call this one function.
std::optional<NodeLook> rankedNodeLook(const FaultWatch& watch, const std::string& key,
                                       bool linkUp);
// The FaultWatch key prefix of the cards a group node stands for: "Input" -> "IC", ...,
// "Root" -> "" (every card); nothing for a node that is no group.
std::optional<std::string> groupPrefix(const std::string& key);

// What a pointer resting on a node shows. offlineSince is the time the card stopped
// answering, as the desktop writes it.
std::string cardNodeTip(const std::string& text, const CardStatus* status,
                        const std::string& offlineSince);
// The whole tip of a card by its key, as the tree and the summaries show it.
std::string cardTip(const FaultWatch& watch, const std::string& key, const std::string& text,
                    ITimeFormatter& formatter);
std::string groupNodeTip(const std::string& text, const HealthCounts& counts);
std::string controllerNodeTip(const ControllerFaults& faults, const ControllerReading& reading);

// The tree's filter box: a node matches when every word typed begins a word of its text,
// ignoring case, and a number typed matches that number only ("out 3" finds "Output 3", not
// "Output 30"). An empty filter matches every node.
bool nodeMatches(const std::string& text, const std::string& filter);

// What a node that is no card opens, for its tooltip ("CommSummary": the communication
// summary ...); empty for card and group nodes.
std::string nodePurpose(const std::string& key);

// The legend: each look with what it means.
struct LegendEntry {
    NodeLook look;
    std::string sample; // a node drawn so: "Output 3", or a category's "Outputs"
    std::string text;
};
std::vector<LegendEntry> treeLegend();
// The legend in words, one line each, for a tooltip.
std::string treeLegendText();

enum class RouteKind {
    Single,   // one window of its kind; found by kind alone
    PerTitle, // one window per title (category summaries)
    Card,     // one window per card; only for a valid card record
};

struct WindowRoute {
    RouteKind kind = RouteKind::Single;
    std::string windowKind; // the window's class name, "frmInputCard"
    std::string title;      // empty for Single
    std::string category;   // Card: "INPUT", "OUTPUT", "MATRIX" or "POWER"
    std::int16_t cardNumber = 0;
};

// The card number of a card node's key: the last three characters of a five-character key,
// the last two of a four-character one, otherwise the last one; 0 when they are no number.
std::int16_t cardNumberFromKey(const std::string& key);

// The window a click on the node with this key opens; nothing for the root, unknown keys
// and card keys of an unknown prefix.
std::optional<WindowRoute> routeForNode(const std::string& key);

// IsLoaded's matching rule: same kind and, when a name is given, the same title, both
// ignoring letter case.
bool windowMatches(const std::string& windowKind, const std::string& windowTitle,
                   const std::string& F_Form, const std::string& strName);

// One frame of the turning logo: which face to draw and where, stretched, in the buffer.
struct LogoFrame {
    bool front = true;
    int x = 0;
    int width = 0;
};
LogoFrame logoFrameAt(double angleDegrees, int faceWidth);
double nextLogoAngle(double angleDegrees);

} // namespace tessivar
