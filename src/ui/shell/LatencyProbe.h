#pragma once
// Measures how responsive the user-interface thread is: a 5 ms precise timer on it, and for
// each timeout how much later than 5 ms after the one before it came. Whatever holds the
// thread (a long paint, a window's work, a wait) shows as a late timeout. The figures go to a
// file about once a second and when the program quits (the hidden --probe-latency option, for
// bench/run): the whole run's, and those since each mark, so a reader can tell start-up from
// the work it is after.

#include "common/LatencyHistogram.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstddef>

#include <string>
#include <utility>
#include <vector>

namespace tessivar::ui {

class LatencyProbe : public QObject {
public:
    // Starts at once, on the calling thread's event loop.
    explicit LatencyProbe(QString path, QObject* parent = nullptr);
    ~LatencyProbe() override;
    LatencyProbe(const LatencyProbe&) = delete;
    LatencyProbe& operator=(const LatencyProbe&) = delete;

    static constexpr int kPeriodMs = 5;

    // From here on a scope of this label (one word) counts too, beside those marked before; a
    // label marked again starts its count anew.
    void mark(const std::string& label);
    // Rewrites the file, a line per scope: "run count=N p99_ms=X longest_ms=Y", then
    // "since=LABEL count=N p99_ms=X longest_ms=Y" in the order of the marks; then the longest
    // gaps of the run, longest first, each "late at=SECONDS ms=X" with the monotonic time it
    // ended (the clock of --log-events and of the simulator's command log), so a reader can
    // tell what the thread was doing then.
    void save();
    static constexpr std::size_t kKeptGaps = 8;

private:
    void fired();
    void keep(std::chrono::nanoseconds late);

    QString path_;
    QTimer tick_;
    QTimer saving_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    LatencyHistogram run_;
    struct Gap {
        double endedAt = 0; // monotonic seconds
        std::chrono::nanoseconds late{0};
    };
    // The longest, longest first; filled in place, so measuring allocates nothing.
    std::array<Gap, kKeptGaps> longest_{};
    std::vector<std::pair<std::string, LatencyHistogram>> since_;
};

} // namespace tessivar::ui
