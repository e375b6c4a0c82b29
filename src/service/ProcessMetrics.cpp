/*
 * Reads this process's CPU time, memory, start time and file descriptors from /proc/self and
 * getrlimit into a ProcessSample, and writes them with the monitor's build and run identity as
 * exposition text. sampleThisProcess reads the stat line and hands it to parseProcessStat, which
 * takes the tick rate, page size and boot time as arguments so any text can be fed to it.
 * monitorSeries turns an identity and a sample into families through one ExpositionWriter.
 */
#include "service/ProcessMetrics.h"

#include "monitor/FrameMetrics.h"

#include <SourceRevision.h>

#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <vector>

namespace tessivar::service {

namespace {

// setw lasts for one insertion only, so it is set again before each draw; each draw then fills at
// least eight hex places, 0x1f as 0000001f.
std::string newRun() {
    std::random_device random;
    std::ostringstream id;
    for (int i = 0; i < 2; ++i)
        id << std::hex << std::setw(8) << std::setfill('0') << random();
    return id.str();
}

// When the system started, in seconds since 1970: the wall clock less the time since boot.
// (/proc/stat would say it too, but a hardened service sees only its own process in /proc.)
double bootTime() {
    timespec wall{}, sinceBoot{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    // The nanosecond difference may be negative and still adds up: 100.2 s less 40.7 s is 60 +
    // (-0.5) = 59.5.
    return static_cast<double>(wall.tv_sec - sinceBoot.tv_sec) +
           static_cast<double>(wall.tv_nsec - sinceBoot.tv_nsec) / 1e9;
}

} // namespace

MonitorIdentity MonitorIdentity::thisRun() {
    return {TESSIVAR_VERSION, TESSIVAR_REVISION, newRun()};
}

std::optional<ProcessSample> parseProcessStat(const std::string& stat, double ticksPerSecond,
                                              double pageSize, double boot) {
    // The command's name is in parentheses and may hold blanks and parentheses itself: the
    // fields start after the last one.
    const std::size_t close = stat.rfind(')');
    // A line with no closing parenthesis is not a stat line; a tick rate of zero or less would
    // make every time meaningless.
    if (close == std::string::npos || ticksPerSecond <= 0)
        return std::nullopt;
    std::istringstream rest(stat.substr(close + 1));
    std::vector<std::string> fields; // fields[0] is the third field, the state
    for (std::string field; rest >> field;)
        fields.push_back(field);
    // 22 fields after the name reach field 24, the highest one read below.
    if (fields.size() < 22)
        return std::nullopt;
    // Fields are numbered as the stat line counts them, from 1 at the pid, so field 14 is
    // fields[11]; text that is not a number reads as 0.
    const auto number = [&fields](std::size_t field) {
        return std::strtod(fields[field - 3].c_str(), nullptr);
    };
    ProcessSample out;
    // Ticks of user and system time: at 100 per second, 250 + 50 ticks are 3 seconds.
    out.cpuSeconds = (number(14) + number(15)) / ticksPerSecond;
    out.startTime = boot + number(22) / ticksPerSecond;
    out.virtualBytes = number(23);
    // Resident size comes in pages: 1000 pages of 4096 bytes are 4,096,000 bytes.
    out.residentBytes = number(24) * pageSize;
    return out;
}

ProcessSample sampleThisProcess() {
    // The start never changes and the boot time read twice may differ by a tick: the first
    // sample's start holds.
    static const double boot = bootTime();
    ProcessSample out;
    std::ifstream statFile("/proc/self/stat");
    std::string stat;
    std::getline(statFile, stat);
    // When parsing fails, out keeps its zeros and only the descriptor fields are filled.
    if (const auto parsed = parseProcessStat(stat, static_cast<double>(sysconf(_SC_CLK_TCK)),
                                             static_cast<double>(sysconf(_SC_PAGESIZE)), boot))
        out = *parsed;
    std::error_code error;
    double fds = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error))
        ++fds;
    out.openFds = fds;
    rlimit limit{};
    // The soft limit; on failure maxFds stays 0.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0)
        out.maxFds = static_cast<double>(limit.rlim_cur);
    return out;
}

std::string monitorSeries(const MonitorIdentity& identity, const ProcessSample& process) {
    ExpositionWriter w;
    w.family("tessivar_build_info", "gauge",
             "The monitor's version and the commit it was built from, as labels.");
    // An info series carries its data in labels, with the constant value 1.
    w.sample("tessivar_build_info",
             MetricLabels{{"version", identity.version}, {"revision", identity.revision}}, 1);
    w.family("tessivar_run_info", "gauge",
             "The monitor's run: chosen at random when it starts, as in its events.");
    w.sample("tessivar_run_info", MetricLabels{{"run", identity.run}}, 1);
    const struct {
        const char* name;
        const char* type;
        const char* help;
        double value;
    } series[] = {
        {"process_cpu_seconds_total", "counter", "Total user and system CPU time spent in seconds.",
         process.cpuSeconds},
        {"process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
         process.residentBytes},
        {"process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.",
         process.virtualBytes},
        {"process_open_fds", "gauge", "Number of open file descriptors.", process.openFds},
        {"process_max_fds", "gauge", "Maximum number of open file descriptors.", process.maxFds},
        {"process_start_time_seconds", "gauge",
         "Start time of the process since unix epoch in seconds.", process.startTime},
    };
    for (const auto& s : series) {
        w.family(s.name, s.type, s.help);
        w.sample(s.name, MetricLabels{}, s.value);
    }
    return w.take();
}

} // namespace tessivar::service
