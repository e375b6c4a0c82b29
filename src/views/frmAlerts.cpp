#include "views/frmAlerts.h"

#include "common/TimeFormatter.h"

#include <algorithm>
#include <set>

namespace tessivar {

frmAlerts::frmAlerts(AlertList& alerts, ITimeFormatter& formatter)
    : alerts_(alerts), formatter_(formatter), grid_(kAlertColumnCount, 0) {
    grid_.setColumnHeaders(
        std::vector<std::string>(std::begin(kAlertColumns), std::end(kAlertColumns)));
    grid_.events().rowActivated = [this](int row) {
        const ListedAlert* alert = alertAt(row);
        if (alert && !alert->card.empty() && openCard)
            openCard(alert->frame, alert->card);
    };
}

void frmAlerts::setShowFrames(bool show) {
    if (show == showFrames_)
        return;
    showFrames_ = show;
    // The rows are filled afresh: no cell keeps the look of the column it was in before.
    grid_.setShape(show ? kAlertColumnCount + 1 : kAlertColumnCount, 0);
    grid_.setColumnHeaders(
        show ? std::vector<std::string>(std::begin(kAlertColumnsWithFrame),
                                        std::end(kAlertColumnsWithFrame))
             : std::vector<std::string>(std::begin(kAlertColumns), std::end(kAlertColumns)));
    refresh();
}

void frmAlerts::refresh() {
    // The operator's selection follows its alerts: a new alert at the top moves them down,
    // and Acknowledge must take what was selected, not what now sits in those rows.
    std::set<std::uint64_t> selected;
    for (int row : selectedRows())
        if (row >= 1 && row <= static_cast<int>(shownIds_.size()))
            selected.insert(shownIds_[static_cast<std::size_t>(row - 1)]);
    const auto& list = alerts_.alerts();
    shownIds_.clear();
    std::vector<GridBlock> keep;
    grid_.beginUpdate();
    const int shift = showFrames_ ? 1 : 0;
    grid_.setShape(kAlertColumnCount + shift, static_cast<int>(list.size()));
    int row = 1;
    for (const ListedAlert& a : list) {
        grid_.setText(1, row, formatter_.timeOfDay(a.at));
        if (showFrames_)
            grid_.setText(2, row, a.frame);
        grid_.setText(2 + shift, row, a.card);
        grid_.setText(3 + shift, row, a.text);
        grid_.setText(4 + shift, row, a.count > 1 ? std::to_string(a.count) : std::string());
        grid_.setCentred(4 + shift, row, true);
        grid_.setText(5 + shift, row, a.ended ? "ended at " + formatter_.timeOfDay(*a.ended) : "");
        // What has ended is no news any more: drawn apart from what still stands.
        if (a.ended)
            grid_.setRowColour(row, kEndedRowColour);
        else
            grid_.clearRowColour(row);
        shownIds_.push_back(a.id);
        if (selected.count(a.id))
            keep.push_back({-1, row, -1, row});
        ++row;
    }
    grid_.setSelection(std::move(keep));
    grid_.endUpdate();
}

const ListedAlert* frmAlerts::alertAt(int row) const {
    // The row as shown: the list may have moved on since the grid was filled.
    if (row < 1 || row > static_cast<int>(shownIds_.size()))
        return nullptr;
    const std::uint64_t id = shownIds_[static_cast<std::size_t>(row - 1)];
    for (const ListedAlert& a : alerts_.alerts())
        if (a.id == id)
            return &a;
    return nullptr;
}

std::vector<int> frmAlerts::selectedRows() const {
    std::set<int> rows;
    const int last = grid_.maxRows();
    for (const GridBlock& b : grid_.selection()) {
        // A block of whole columns covers every row.
        const int first = b.row1 == -1 ? 1 : b.row1;
        const int end = b.row2 == -1 ? last : b.row2;
        for (int r = std::max(first, 1); r <= std::min(end, last); ++r)
            rows.insert(r);
    }
    return {rows.begin(), rows.end()};
}

void frmAlerts::acknowledgeSelected() {
    std::vector<std::uint64_t> ids;
    for (int row : selectedRows())
        if (const ListedAlert* a = alertAt(row))
            ids.push_back(a->id);
    if (ids.empty())
        return;
    std::vector<ListedAlert> gone;
    for (std::uint64_t id : ids)
        if (auto alert = alerts_.acknowledge(id))
            gone.push_back(std::move(*alert));
    tellAcknowledged(std::move(gone));
}

void frmAlerts::acknowledgeAll() {
    if (alerts_.empty())
        return;
    tellAcknowledged(alerts_.acknowledgeAll());
}

void frmAlerts::tellAcknowledged(std::vector<ListedAlert> alerts) {
    const std::string said = std::move(note);
    note.clear();
    grid_.setSelection({});
    refresh();
    if (acknowledged)
        acknowledged(alerts, said);
}

std::string acknowledgementText(const ListedAlert& alert, const std::string& note,
                                const std::string& user, ITimeFormatter& formatter) {
    std::string text = "Acknowledged \"" + alert.text + "\"";
    if (alert.ended)
        text += " (ended at " + formatter.timeOfDay(*alert.ended) + ")";
    if (!user.empty())
        text += " by " + user;
    // A note is one line in the history and the log, whatever was pasted into it.
    std::string line;
    for (char c : note)
        line += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos)
        text += ": " + line.substr(first, line.find_last_not_of(' ') - first + 1);
    return text;
}

} // namespace tessivar
