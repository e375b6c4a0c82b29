/*
 * Builds a filtered, newest-first view of the event recorder's entries as a deque of sequence
 * numbers and formats them as cells, clipboard text and CSV. The constructor subscribes to the
 * recorder, so added() keeps the rows, the card list and the frame list current, and it trims rows
 * the recorder has dropped. Rows hold only sequence numbers, and each cell is looked up again
 * through bySequence when asked for. Every change to the rows is bracketed by IView begin/end
 * calls when a view is set, so the widget's model stays consistent.
 */
#include "views/frmEvents.h"

#include "common/Csv.h"
#include "common/FileSystem.h"
#include "common/TimeFormatter.h"

#include <algorithm>
#include <cctype>

namespace tessivar {

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The tree lists inputs, outputs, matrices, supplies, then the fan controllers.
int cardRank(const std::string& key) {
    static const char* const prefixes[] = {"IC", "OC", "MC", "PC", "FC"};
    // rfind at position 0 is a prefix test: "OC3" ranks 1, and a key with none of these prefixes
    // ranks 5, after the fan controllers.
    for (int i = 0; i < 5; ++i)
        if (key.rfind(prefixes[i], 0) == 0)
            return i;
    return 5;
}

std::string tabFree(std::string text) {
    // A tab inside a cell would split it into two columns in the copied text.
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

} // namespace

bool EventFilter::matches(const EventEntry& entry) const {
    if (category && entry.category != *category)
        return false;
    if (!card.empty() && entry.card != card)
        return false;
    if (!frame.empty() && entry.frame != frame)
        return false;
    // Both sides are lowered so the search ignores case; an empty search text matches every entry.
    return text.empty() || lower(entry.text).find(lower(text)) != std::string::npos;
}

frmEvents::frmEvents(clsEventRecorder& recorder, ITimeFormatter& formatter)
    : recorder_(recorder), formatter_(formatter) {
    // The subscription is made before existing entries are read, so entries recorded from now on
    // reach added().
    subscription_ = recorder_.subscribe([this](const EventEntry& e) { added(e); });
    for (const EventEntry& e : recorder_.entries())
        noteCard(e);
    rebuild();
}

frmEvents::~frmEvents() {
    // Without this the recorder could call the lambda holding this after the window is gone.
    recorder_.unsubscribe(subscription_);
}

void frmEvents::setFilter(EventFilter filter) {
    filter_ = std::move(filter);
    if (view_)
        view_->beginReset();
    rebuild();
    if (view_)
        view_->endReset();
}

void frmEvents::setFilterChoices(const std::string& category, const std::string& card,
                                 const std::string& text, const std::string& frame) {
    EventFilter f;
    // A category text matching none of the categories, such as "All categories", leaves the filter
    // open to every category.
    for (EventCategory c : kEventCategories)
        if (eventCategoryText(c) == category)
            f.category = c;
    if (card != kAllCards)
        f.card = card;
    f.text = text;
    if (frame != kAllFrames)
        f.frame = frame;
    setFilter(std::move(f));
}

std::vector<std::string> frmEvents::frameChoices() const {
    std::vector<std::string> out{kAllFrames};
    out.insert(out.end(), frames_.begin(), frames_.end());
    return out;
}

void frmEvents::setShowFrames(bool show) {
    if (show == showFrames_)
        return;
    if (view_)
        view_->beginReset();
    showFrames_ = show;
    // Only the column count changes, so the rows stay as they are and a reset is enough.
    if (view_)
        view_->endReset();
}

std::vector<std::string> frmEvents::columns() const {
    if (showFrames_)
        return {std::begin(kEventColumnsWithFrame), std::end(kEventColumnsWithFrame)};
    return {std::begin(kEventColumns), std::end(kEventColumns)};
}

std::vector<std::string> frmEvents::categoryChoices() const {
    std::vector<std::string> out{kAllCategories};
    for (EventCategory c : kEventCategories)
        out.push_back(eventCategoryText(c));
    return out;
}

std::vector<std::string> frmEvents::cardChoices() const {
    std::vector<std::string> out{kAllCards};
    for (const auto& [rank, number, text] : cards_)
        out.push_back(text);
    return out;
}

void frmEvents::rebuild() {
    shown_.clear();
    const auto& all = recorder_.entries();
    // Walking back to front makes the recorder's last entry row 0.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (filter_.matches(*it))
            shown_.push_back(it->sequence);
}

void frmEvents::noteCard(const EventEntry& entry) {
    // A linear search keeps frames in the order they first appeared, as frameChoices promises.
    if (!entry.frame.empty() &&
        std::find(frames_.begin(), frames_.end(), entry.frame) == frames_.end()) {
        frames_.push_back(entry.frame);
        if (view_)
            view_->cardsChanged();
    }
    if (entry.card.empty())
        return;
    const auto inserted =
        cards_.insert({cardRank(entry.cardKey), cardNumberFromKey(entry.cardKey), entry.card});
    if (inserted.second && view_)
        view_->cardsChanged();
}

void frmEvents::added(const EventEntry& entry) {
    noteCard(entry);
    if (filter_.matches(entry)) {
        if (view_)
            view_->beginInsertTop(1);
        shown_.push_front(entry.sequence);
        if (view_)
            view_->endInsertTop();
    }
    // Entries the history dropped at its cap leave the bottom of the list.
    const std::uint64_t first = recorder_.firstSequence();
    std::size_t keep = shown_.size();
    // Rows run newest first, so expired sequences collect at the bottom: with rows {12, 9, 5, 3}
    // and a first sequence of 6, keep becomes 2 and rows 2 and 3 are removed.
    while (keep > 0 && shown_[keep - 1] < first)
        --keep;
    if (keep < shown_.size()) {
        if (view_)
            view_->beginRemoveBottom(keep, shown_.size() - 1);
        shown_.resize(keep);
        if (view_)
            view_->endRemoveBottom();
    }
}

const EventEntry* frmEvents::entry(std::size_t row) const {
    // A row whose entry the recorder no longer holds gives nullptr, which cell turns into an empty
    // string.
    return row < shown_.size() ? recorder_.bySequence(shown_[row]) : nullptr;
}

std::string frmEvents::cell(std::size_t row, int col) const {
    const EventEntry* e = entry(row);
    if (!e)
        return {};
    if (showFrames_) {
        if (col == 2)
            return e->frame;
        // With the frame column at 2, later columns move down one: column 5 reads as 4, the text.
        if (col > 2)
            --col;
    }
    switch (col) {
    case 0:
        return formatter_.shortDate(e->at);
    case 1:
        return formatter_.timeOfDay(e->at);
    case 2:
        return eventCategoryText(e->category);
    case 3:
        return e->card;
    case 4:
        return e->text;
    default:
        return {};
    }
}

std::optional<WindowRoute> frmEvents::routeForRow(std::size_t row) const {
    const EventEntry* e = entry(row);
    if (!e || e->cardKey.empty())
        return std::nullopt;
    auto route = routeForNode(e->cardKey);
    // Only routes to a card window count; any other kind of route opens nothing.
    if (!route || route->kind != RouteKind::Card)
        return std::nullopt;
    return route;
}

std::string frmEvents::copyText(const std::vector<std::size_t>& rows) const {
    std::vector<std::size_t> chosen = rows;
    if (chosen.empty())
        for (std::size_t r = 0; r < shown_.size(); ++r)
            chosen.push_back(r);
    const std::vector<std::string> headings = columns();
    const int count = static_cast<int>(headings.size());
    std::string out;
    for (int col = 0; col < count; ++col)
        out += std::string(col ? "\t" : "") + headings[static_cast<std::size_t>(col)];
    out += '\n';
    // Rows are copied in the order given, and rows past the end are skipped.
    for (std::size_t row : chosen) {
        if (row >= shown_.size())
            continue;
        for (int col = 0; col < count; ++col)
            out += (col ? "\t" : "") + tabFree(cell(row, col));
        out += '\n';
    }
    return out;
}

std::string frmEvents::csv() const {
    std::string out = csvLine(columns());
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        const EventEntry* e = entry(row);
        if (!e)
            continue;
        // These fields use fixed ISO forms, not the formatter's display forms, so the export does
        // not depend on display settings.
        std::vector<std::string> fields = {isoDate(e->at), isoTime(e->at)};
        if (showFrames_)
            fields.push_back(e->frame);
        fields.insert(fields.end(), {eventCategoryText(e->category), e->card, e->text});
        out += csvLine(fields);
    }
    return out;
}

bool frmEvents::exportCsv(IFileSystem& files, const std::string& path) const {
    // Returns whatever the file system reports for the write.
    return files.writeText(path, csv());
}

std::string offlineNotificationText(const std::vector<std::string>& cards) {
    // Example: {"Output 1", "Output 2"} gives "2 cards have gone offline: Output 1, Output 2"; an
    // empty list gives an empty string.
    if (cards.empty())
        return {};
    if (cards.size() == 1)
        return cards.front() + " has gone offline";
    std::string text = std::to_string(cards.size()) + " cards have gone offline: ";
    for (std::size_t i = 0; i < cards.size(); ++i)
        text += (i ? ", " : "") + cards[i];
    return text;
}

} // namespace tessivar
