#pragma once
// The "Events" window without widgets: the event history newest first, filtered by category,
// card and text, as rows of date, time, category, card and text; which card window a row
// opens; copying and the CSV export. The widget renders the rows through IView.

#include "monitor/clsEventRecorder.h"
#include "views/TreeNodes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace tessivar {

class IFileSystem;
class ITimeFormatter;

struct EventFilter {
    std::optional<EventCategory> category; // nothing: every category
    std::string card;                      // a card's text ("Output 3"); empty: every card
    std::string text;                      // found in the text ignoring case; empty: any
    std::string frame;                     // a frame's label; empty: every frame
    bool matches(const EventEntry& entry) const;
};

inline constexpr const char* kEventColumns[] = {"Date", "Time", "Category", "Card", "Text"};
inline constexpr int kEventColumnCount = 5;
// With several frames the frame comes after the time.
inline constexpr const char* kEventColumnsWithFrame[] = {"Date",     "Time", "Frame",
                                                         "Category", "Card", "Text"};
inline constexpr const char* kAllCategories = "All categories";
inline constexpr const char* kAllCards = "All cards";
inline constexpr const char* kAllFrames = "All frames";

class frmEvents {
public:
    // The widget's model: told before and after the rows change, as item views need it.
    class IView {
    public:
        virtual ~IView() = default;
        virtual void beginInsertTop(std::size_t count) = 0;
        virtual void endInsertTop() = 0;
        virtual void beginRemoveBottom(std::size_t first, std::size_t last) = 0;
        virtual void endRemoveBottom() = 0;
        virtual void beginReset() = 0;
        virtual void endReset() = 0;
        // A card (or a frame) appeared that the filters do not list yet.
        virtual void cardsChanged() = 0;
    };

    frmEvents(clsEventRecorder& recorder, ITimeFormatter& formatter);
    ~frmEvents();
    frmEvents(const frmEvents&) = delete;
    frmEvents& operator=(const frmEvents&) = delete;

    void setView(IView* view) { view_ = view; }

    void setFilter(EventFilter filter);
    const EventFilter& filter() const { return filter_; }
    // The filter as the window's choices set it: "All categories" or a category's text,
    // "All cards" or a card's text, and the text to look for.
    void setFilterChoices(const std::string& category, const std::string& card,
                          const std::string& text, const std::string& frame = kAllFrames);
    std::vector<std::string> categoryChoices() const;
    // "All cards", then every card with an entry, in the tree's order.
    std::vector<std::string> cardChoices() const;
    // "All frames", then every frame with an entry, in the order they first had one.
    std::vector<std::string> frameChoices() const;

    // A column for each entry's frame, while the console watches several frames.
    void setShowFrames(bool show);
    bool showFrames() const { return showFrames_; }
    // The column headings as shown.
    std::vector<std::string> columns() const;

    // Rows from 0, newest first.
    std::size_t rowCount() const { return shown_.size(); }
    const EventEntry* entry(std::size_t row) const;
    std::string cell(std::size_t row, int col) const;

    // The card window a row's double-click opens; nothing for a frame-wide event.
    std::optional<WindowRoute> routeForRow(std::size_t row) const;

    // The rows (all shown rows when none are given) as tab-separated lines with the column
    // headings first, for the clipboard.
    std::string copyText(const std::vector<std::size_t>& rows) const;
    // Every shown row, newest first, as comma-separated lines under "Date,Time,Category,Card,
    // Text" ("Date,Time,Frame,..." with several frames); dates and times as 2007-05-22 and
    // 14:05:09.
    std::string csv() const;
    bool exportCsv(IFileSystem& files, const std::string& path) const;

private:
    void added(const EventEntry& entry);
    void noteCard(const EventEntry& entry);
    void rebuild();

    clsEventRecorder& recorder_;
    ITimeFormatter& formatter_;
    IView* view_ = nullptr;
    int subscription_ = 0;
    EventFilter filter_;
    std::deque<std::uint64_t> shown_; // sequence numbers, newest first
    // Tree order of the cards: category rank, number, text.
    std::set<std::tuple<int, int, std::string>> cards_;
    std::vector<std::string> frames_;
    bool showFrames_ = false;
};

// The desktop notification for cards that went offline together: "Output 3 has gone
// offline", or "3 cards have gone offline: Output 1, Output 2, Output 3".
std::string offlineNotificationText(const std::vector<std::string>& cards);

} // namespace tessivar
