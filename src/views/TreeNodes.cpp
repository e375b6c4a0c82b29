/*
 * Builds the navigation tree as a flat, ordered list of nodes from the card inventory, and holds
 * the rules for how each node looks, what its tooltip says, which window it opens and whether the
 * filter box shows it. The table is built once from a TreeSource, and after that only
 * RedrawTreeNode changes it, recolouring nodes found by their text. The health functions work from
 * a FaultWatch by node key. rankedNodeLook handles groups, then the controller, then cards, and it
 * relies on routeForNode to decide which keys are cards.
 */
#include "views/TreeNodes.h"

#include "common/TimeFormatter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tessivar {

namespace {

// Card numbers start at 1 and the vector starts at 0, so card 1 reads element 0; card 0, or a
// number past the end, counts as invalid instead of reading outside the vector.
bool validAt(const std::vector<bool>& valid, std::size_t card) {
    return card >= 1 && card <= valid.size() && valid[card - 1];
}

// Appends cards 1 to count under parent, keyed prefix plus number and titled noun plus number:
// prefix "IC" and noun "Input " give key "IC3" and text "Input 3". A card whose record is not
// valid is still listed, but drawn silver.
void addCards(std::vector<TreeNode>& nodes, const std::string& parent, const std::string& prefix,
              const std::string& noun, const std::vector<bool>& valid, std::size_t count) {
    for (std::size_t n = 1; n <= count; ++n) {
        TreeNode node{prefix + std::to_string(n), noun + std::to_string(n), parent, true,
                      validAt(valid, n) ? kNodeBlack : kNodeSilver};
        nodes.push_back(std::move(node));
    }
}

// Works byte by byte; the cast to unsigned char keeps bytes above 127 from reaching tolower as
// negative values, for which it is not defined.
std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Insertion order is the tree's display order, and each parent comes before its children. Root
// stays at index 0 and FCStatus at index 1, the two indexes RedrawTreeNode skips.
TreeNodeTable::TreeNodeTable(const TreeSource& source) {
    auto add = [this](std::string key, std::string text, std::string parent) {
        nodes_.push_back({std::move(key), std::move(text), std::move(parent), false, kNodeBlack});
    };
    add("Root", "QUORVEL", "");
    add("FCStatus", "Frame Controller Status", "Root");
    add("Input", "Inputs", "Root");
    addCards(nodes_, "Input", "IC", "Input ", source.inputValid, source.inputValid.size());
    add("Output", "Outputs", "Root");
    addCards(nodes_, "Output", "OC", "Output ", source.outputValid, source.outputValid.size());
    add("Matrix", "Matrices", "Root");
    addCards(nodes_, "Matrix", "MC", "Matrix ", source.matrixValid, source.matrixValid.size());
    add("Power", "Power Supplies", "Root");
    // The last three power records are not supplies: with 19 entries, cards 1 to 16 become PC1 to
    // PC16, and 17 to 19 are the output monitor and the two fan controllers. Fewer than four
    // entries give no supply nodes.
    const std::size_t powerCount = source.powerValid.size();
    addCards(nodes_, "Power", "PC", "Power ", source.powerValid,
             powerCount > 3 ? powerCount - 3 : 0);
    // The output monitor node appears only when record 17 is valid; it is not listed in silver
    // when absent, as cards are.
    if (validAt(source.powerValid, 17))
        add("OutputMonitor", "Output Monitor", "Root");
    // A count of one or more adds both fan controller slots, keyed by record number (FC18, FC19)
    // but titled from 1 (18 - 17 gives "Fan Controller 1"). Each slot is black or silver by its
    // own record.
    if (source.fanControllers >= 1) {
        for (std::size_t slot : {18U, 19U}) {
            nodes_.push_back({"FC" + std::to_string(slot),
                              "Fan Controller " + std::to_string(slot - 17), "Root", true,
                              validAt(source.powerValid, slot) ? kNodeBlack : kNodeSilver});
        }
    }
    add("CommSummary", "Communications Summary", "Root");
    add("RouterStatus", "Router/Switch Status", "Root");
    add("XYCrosspoints", "XY Crosspoints", "Root");
    add("CommandLine", "Command Line", "Root");
    add("Logging", "Logging", "Root");
}

// Linear search that returns the first node with the key; the constructor gives every node a
// distinct key.
int TreeNodeTable::indexOf(const std::string& key) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].key == key)
            return static_cast<int>(i);
    return -1;
}

// The poll cycle names a card by type and number, and redrawNodeText turns that pair into a node
// text. Matching is by text, not key, so every node carrying that text is recoloured.
std::vector<int> TreeNodeTable::RedrawTreeNode(std::int16_t intType, std::int16_t intCard,
                                               bool bolOnline) {
    std::vector<int> touched;
    auto text = redrawNodeText(intType, intCard);
    if (!text)
        return touched;
    // Starting at 2 keeps the root and the frame controller node out of reach of a card's redraw.
    for (std::size_t i = 2; i < nodes_.size(); ++i) {
        if (nodes_[i].text == *text) {
            nodes_[i].colour = bolOnline ? kNodeBlack : kNodeSilver;
            touched.push_back(static_cast<int>(i));
        }
    }
    return touched;
}

// Offline and Absent share a colour, so for those two the mark alone tells them apart.
NodeLook cardNodeLook(CardState state) {
    switch (state) {
    case CardState::Absent:
        return {kNodeSilver, HealthMark::None};
    case CardState::Ok:
        return {kNodeBlack, HealthMark::None};
    case CardState::Errors:
        return {kNodeAmber, HealthMark::Errors};
    case CardState::Fault:
        return {kNodeRed, HealthMark::Fault};
    case CardState::Offline:
        // Silver says the card does not answer, as an empty slot's does; the mark says it did.
        return {kNodeSilver, HealthMark::Offline};
    }
    return {};
}

// Empty and Good share the plain look, and the three red cases differ only by their mark.
NodeLook groupNodeLook(Concern concern) {
    switch (concern) {
    case Concern::Empty:
    case Concern::Good:
        return {kNodeBlack, HealthMark::None};
    case Concern::Errors:
        return {kNodeAmber, HealthMark::Errors};
    case Concern::Fault:
        return {kNodeRed, HealthMark::Fault};
    case Concern::Offline:
        return {kNodeRed, HealthMark::Offline};
    case Concern::LinkLost:
        return {kNodeRed, HealthMark::LinkLost};
    }
    return {};
}

// Order matters: group keys, "Root" included, are tried first, then the frame controller, then
// cards. For FCStatus a lost link outranks any controller fault.
std::optional<NodeLook> rankedNodeLook(const FaultWatch& watch, const std::string& key,
                                       bool linkUp) {
    if (const auto prefix = groupPrefix(key))
        return groupNodeLook(watch.concern(*prefix, linkUp));
    if (key == "FCStatus")
        return groupNodeLook(!linkUp                    ? Concern::LinkLost
                             : watch.controller().any() ? Concern::Fault
                                                        : Concern::Good);
    // A card keeps its own look while the link is lost: the last that was known of it. A
    // card the watch does not know is an empty slot.
    const auto route = routeForNode(key);
    // A card is a key with a known card prefix and a nonzero number, so "FC18" counts, while
    // "OCx", whose number reads as 0, does not.
    if (route && route->kind == RouteKind::Card && route->cardNumber > 0)
        return cardNodeLook(watch.state(key));
    return std::nullopt;
}

std::optional<std::string> groupPrefix(const std::string& key) {
    static const std::pair<const char*, const char*> groups[] = {
        {"Root", ""}, {"Input", "IC"}, {"Output", "OC"}, {"Matrix", "MC"}, {"Power", "PC"}};
    for (const auto& [group, prefix] : groups)
        if (key == group)
            return std::string(prefix);
    return std::nullopt;
}

// A null status means the watch does not know the key at all, which is kept apart from a known but
// empty slot.
std::string cardNodeTip(const std::string& text, const CardStatus* status,
                        const std::string& offlineSince) {
    if (!status)
        return text + ": not in the frame";
    switch (status->state) {
    case CardState::Absent:
        return text + ": empty slot (nothing has answered since the frame was read)";
    case CardState::Ok:
        return text + ": answering, no fault";
    case CardState::Errors:
    // Errors and Fault share one tip: the text, a colon, then the fault words joined by commas.
    // With no words, the tip ends at the colon.
    case CardState::Fault: {
        std::string tip = text + ":";
        const auto words = faultWords(status->kind, status->faults, status->reading);
        for (std::size_t i = 0; i < words.size(); ++i)
            tip += (i == 0 ? " " : ", ") + words[i];
        return tip;
    }
    case CardState::Offline:
        return text + ": offline since " + offlineSince + " (it was answering before)";
    }
    return text;
}

// The offline time is formatted only when the watch recorded one, as short date and time of day
// joined by a space; otherwise the text passed on is empty.
std::string cardTip(const FaultWatch& watch, const std::string& key, const std::string& text,
                    ITimeFormatter& formatter) {
    const CardStatus* status = watch.status(key);
    std::string since;
    if (status && status->offlineSince)
        since = formatter.shortDate(*status->offlineSince) + " " +
                formatter.timeOfDay(*status->offlineSince);
    return cardNodeTip(text, status, since);
}

// The answering count always appears; every other count appears only when above zero, in a fixed
// order. For example, 5 answering and 1 offline give "Outputs: 5 answering, 1 offline".
std::string groupNodeTip(const std::string& text, const HealthCounts& counts) {
    std::string tip = text + ": " + std::to_string(counts.online) + " answering";
    if (counts.offline > 0)
        tip += ", " + std::to_string(counts.offline) + " offline";
    if (counts.faults > 0)
        tip += ", " + std::to_string(counts.faults) + " with faults";
    if (counts.errors > 0)
        tip += ", " + std::to_string(counts.errors) + " with errors since they were last cleared";
    if (counts.absent > 0)
        tip += ", " + std::to_string(counts.absent) + " empty";
    return tip;
}

// Each part appears only when it was read: the temperature when there is a reading, and one entry
// for each sync input the reading flags, numbered from 1. With nothing read, the tip is the bare
// title.
std::string controllerNodeTip(const ControllerFaults& faults, const ControllerReading& reading) {
    std::string tip = "Frame Controller Status";
    std::vector<std::string> words;
    // The literal is split after the escape because a "C" directly after \xB0 would be read as one
    // more hex digit of that escape.
    if (reading.temperature)
        words.push_back(std::to_string(*reading.temperature) +
                        "\xC2\xB0"
                        "C" +
                        (faults.hot ? " (hot)" : ""));
    for (std::size_t s = 0; s < reading.sync.size(); ++s)
        if (reading.sync[s])
            words.push_back("Sync" + std::to_string(s + 1) + " " +
                            (faults.syncLost[s] ? "lost" : "ok"));
    for (std::size_t i = 0; i < words.size(); ++i)
        tip += (i == 0 ? ": " : ", ") + words[i];
    return tip;
}

namespace {

// Splits at every character that is not a letter or digit and lower-cases the pieces. The appended
// space flushes the last word, so "Router/Switch" gives "router" and "switch".
std::vector<std::string> lowerWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

bool isNumber(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

// Each typed word is checked against every word of the text, so order does not matter: "3 out"
// matches "Output 3" too. Two typed words may also match the same text word, as "o out" both begin
// "output".
bool nodeMatches(const std::string& text, const std::string& filter) {
    const std::vector<std::string> words = lowerWords(text);
    for (const std::string& typed : lowerWords(filter)) {
        const bool found = std::any_of(words.begin(), words.end(), [&](const std::string& w) {
            return isNumber(typed) ? w == typed : w.rfind(typed, 0) == 0;
        });
        if (!found)
            return false;
    }
    return true;
}

std::string nodePurpose(const std::string& key) {
    static const std::pair<const char*, const char*> purposes[] = {
        {"OutputMonitor", "The output monitor card: watch any output on its two monitors"},
        {"CommSummary", "Every card's port and communication errors; clear them, choose the "
                        "controller port"},
        {"RouterStatus", "The crosspoint panel: read, prepare, take and save routes"},
        {"XYCrosspoints", "The whole frame's crosspoints as a grid: click to prepare, Take"},
        {"CommandLine", "Type commands to the frame controller and read its replies"},
        {"Logging", "Choose the log files and the cards logged"},
        {"Events", "Everything the poll cycle and the fault watch have reported"},
    };
    for (const auto& [k, purpose] : purposes)
        if (key == k)
            return purpose;
    return {};
}

std::vector<LegendEntry> treeLegend() {
    return {
        {cardNodeLook(CardState::Ok), "Output 1", "Black: the card answers and has no fault"},
        {cardNodeLook(CardState::Errors), "Output 8",
         "Amber with a mark: errors counted since they were last cleared, and nothing worse "
         "(Clear Errors in the card's window sets the count back to 0)"},
        {cardNodeLook(CardState::Fault), "Output 3",
         "Red with a mark: a fault (81\xC2\xB0"
         "C or more, a bad rail, a stopped fan, a supply output out of range)"},
        {cardNodeLook(CardState::Offline), "Output 5",
         "Silver with the red crossed mark: the card was answering and has gone offline (the "
         "tooltip says since when)"},
        {cardNodeLook(CardState::Absent), "Input 8",
         "Silver: an empty slot; nothing has answered in it"},
        {groupNodeLook(Concern::Offline), "Outputs",
         "A category, or the frame, shows its worst card, worst first: offline, a fault, "
         "errors; a group with an offline card is red with the crossed mark"},
        {groupNodeLook(Concern::LinkLost), "QUORVEL",
         "The link to the frame controller is lost: nothing in the tree is current, and the "
         "frame and its categories say so before anything else"},
    };
}

std::string treeLegendText() {
    std::string text;
    for (const LegendEntry& e : treeLegend())
        text += (text.empty() ? "" : "\n") + e.text;
    return text;
}

// Any non-digit among the chosen characters gives 0, and an empty key gives 0 because the loop
// never runs. A five-character key such as "IC100" gives 100.
std::int16_t cardNumberFromKey(const std::string& key) {
    std::string digits;
    if (key.size() == 5 || key.size() == 4)
        digits = key.substr(2);
    else if (!key.empty())
        digits = key.substr(key.size() - 1);
    int value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        value = value * 10 + (c - '0');
    }
    return static_cast<std::int16_t>(value);
}

// The fixed table is checked before the card prefixes, which keeps "FCStatus" from being taken for
// a fan controller card because of its "FC" prefix.
std::optional<WindowRoute> routeForNode(const std::string& key) {
    struct Fixed {
        const char* key;
        RouteKind kind;
        const char* windowKind;
        const char* title;
    };
    static const Fixed fixed[] = {
        {"FCStatus", RouteKind::Single, "frmFCStatus", ""},
        {"Input", RouteKind::PerTitle, "frmSummary", "Inputs Summary"},
        {"Output", RouteKind::PerTitle, "frmSummary", "Outputs Summary"},
        {"Matrix", RouteKind::PerTitle, "frmSummary", "Matrices Summary"},
        {"Power", RouteKind::Single, "frmPowerSummary", ""},
        {"OutputMonitor", RouteKind::Single, "frmOutMonitor", ""},
        {"CommSummary", RouteKind::Single, "frmCommSummary", ""},
        {"RouterStatus", RouteKind::Single, "frmSwitch", ""},
        {"XYCrosspoints", RouteKind::Single, "frmXYCrosspoints", ""},
        {"CommandLine", RouteKind::Single, "frmCmdScreen", ""},
        {"Logging", RouteKind::Single, "frmLogging", ""},
        {"Events", RouteKind::Single, "frmEvents", ""},
    };
    if (key == "Root")
        return std::nullopt;
    for (const auto& f : fixed)
        if (key == f.key)
            return WindowRoute{f.kind, f.windowKind, f.title, {}, 0};

    struct CardKind {
        const char* prefix;
        const char* windowKind;
        const char* titleNoun;
        const char* category;
    };
    static const CardKind cards[] = {
        {"IC", "frmInputCard", "Input ", "INPUT"},
        {"OC", "frmOutputCard", "Output ", "OUTPUT"},
        {"MC", "frmMatrixCard", "Matrix ", "MATRIX"},
        {"PC", "frmPowerCard", "Power Supply ", "POWER"},
        {"FC", "frmFanController", "Fan Controller ", "POWER"},
    };
    // A card key is routed by its first two letters. Fan controllers are titled from 1 again:
    // "FC19" opens "Fan Controller 2" with card number 19, in the POWER category.
    const std::string prefix = key.substr(0, 2);
    for (const auto& c : cards) {
        if (prefix != c.prefix)
            continue;
        const std::int16_t n = cardNumberFromKey(key);
        const bool fan = prefix == "FC";
        const int shown = fan ? n - 17 : n;
        return WindowRoute{RouteKind::Card, c.windowKind, c.titleNoun + std::to_string(shown),
                           c.category, n};
    }
    return std::nullopt;
}

// Kinds and titles are compared lower-cased, so "FRMSUMMARY" matches "frmSummary". An empty
// strName accepts any title of that kind.
bool windowMatches(const std::string& windowKind, const std::string& windowTitle,
                   const std::string& F_Form, const std::string& strName) {
    if (lower(windowKind) != lower(F_Form))
        return false;
    return strName.empty() || lower(windowTitle) == lower(strName);
}

// The face is squeezed to faceWidth times the cosine's magnitude and centred. At 60 degrees a
// 100-pixel face is 50 wide at x 25. At 120 degrees the cosine is negative, so the back face is
// drawn, also 50 wide at x 25.
LogoFrame logoFrameAt(double angleDegrees, int faceWidth) {
    const double c = std::cos(angleDegrees * 3.14159265358979 / 180.0);
    const double w = std::fabs(faceWidth * c);
    LogoFrame frame;
    frame.front = c >= 0;
    frame.width = static_cast<int>(std::lround(w));
    frame.x = static_cast<int>(std::lround((faceWidth - w) / 2.0));
    return frame;
}

// Steps 10 degrees and rounds to a whole degree, so 350 becomes 360 and wraps to 0, keeping the
// angle within one turn.
double nextLogoAngle(double angleDegrees) {
    return static_cast<double>(std::lround(angleDegrees + 10.0) % 360);
}

} // namespace tessivar
