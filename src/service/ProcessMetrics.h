#pragma once
// The monitor's own series, read when a scrape asks: what it is (tessivar_build_info,
// tessivar_run_info) and the process's standard series under the names every Prometheus
// exporter gives them (process_cpu_seconds_total, process_resident_memory_bytes, ...), from
// /proc/self. None of it touches the frame engine.

#include "service/PublishedState.h"

#include <optional>
#include <string>

namespace tessivar::service {

struct ProcessSample {
    double cpuSeconds = 0;
    double residentBytes = 0;
    double virtualBytes = 0;
    double openFds = 0;
    double maxFds = 0;
    // Seconds since 1970.
    double startTime = 0;
};

// /proc/self/stat as text: CPU time, memory and start (ticks after boot). bootTime: when the
// system started, in seconds since 1970. Nothing when the text is not a stat line.
std::optional<ProcessSample> parseProcessStat(const std::string& stat, double ticksPerSecond,
                                              double pageSize, double bootTime);

// This process now; what cannot be read stays 0.
ProcessSample sampleThisProcess();

// The exposition of the monitor's own series.
std::string monitorSeries(const MonitorIdentity& identity, const ProcessSample& process);

} // namespace tessivar::service
