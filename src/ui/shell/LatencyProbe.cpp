#include "ui/shell/LatencyProbe.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace tessivar::ui {

LatencyProbe::LatencyProbe(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(kPeriodMs);
    connect(&tick_, &QTimer::timeout, this, &LatencyProbe::fired);
    saving_.setInterval(1000);
    connect(&saving_, &QTimer::timeout, this, &LatencyProbe::save);
    // The last figures must be there when the program ends through the event loop.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LatencyProbe::save);
    clock_.start();
    tick_.start();
    saving_.start();
}

LatencyProbe::~LatencyProbe() {
    save();
}

void LatencyProbe::fired() {
    const qint64 now = clock_.nsecsElapsed();
    if (last_ >= 0) {
        const std::chrono::nanoseconds late(now - last_ - kPeriodMs * 1000000LL);
        run_.add(late);
        for (auto& [label, histogram] : since_)
            histogram.add(late);
        keep(late);
    }
    last_ = now;
}

void LatencyProbe::keep(std::chrono::nanoseconds late) {
    if (late <= longest_.back().late)
        return;
    std::size_t at = longest_.size() - 1;
    while (at > 0 && longest_[at - 1].late < late) {
        longest_[at] = longest_[at - 1];
        --at;
    }
    longest_[at] = {
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
        late};
}

void LatencyProbe::mark(const std::string& label) {
    const auto known = std::find_if(since_.begin(), since_.end(),
                                    [&label](const auto& scope) { return scope.first == label; });
    if (known != since_.end())
        known->second.clear();
    else
        since_.emplace_back(label, LatencyHistogram());
}

void LatencyProbe::save() {
    std::string text = "run " + run_.summary() + "\n";
    for (const auto& [label, histogram] : since_)
        text += "since=" + label + " " + histogram.summary() + "\n";
    for (const Gap& gap : longest_) {
        if (gap.late.count() <= 0)
            break;
        char line[80];
        std::snprintf(line, sizeof line, "late at=%.6f ms=%.2f\n", gap.endedAt,
                      std::chrono::duration<double, std::milli>(gap.late).count());
        text += line;
    }
    // Written aside and renamed, so a reader never sees half a file; but not synced to the
    // disk, as QSaveFile does: that wait, once a second on this very thread, showed as the
    // thread being some 9 ms late on a busy disk.
    const std::string path = path_.toStdString();
    const std::string aside = path + ".new";
    std::FILE* out = std::fopen(aside.c_str(), "w");
    bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != nullptr)
        written = std::fclose(out) == 0 && written;
    if (!written || std::rename(aside.c_str(), path.c_str()) != 0)
        std::fprintf(stderr, "tessivar: --probe-latency: cannot write %s\n", path.c_str());
}

} // namespace tessivar::ui
