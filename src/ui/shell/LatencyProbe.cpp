#include "ui/shell/LatencyProbe.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cstdio>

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
    }
    last_ = now;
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
    // Written aside and renamed, so a reader never sees half a file.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        std::fprintf(stderr, "tessivar: --probe-latency: cannot write %s\n", qPrintable(path_));
}

} // namespace tessivar::ui
