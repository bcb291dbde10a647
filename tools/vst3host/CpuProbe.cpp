/*
 * Measures CPU cost by reading the kernel's process CPU time and a steady wall clock around each
 * one-second pump, then turning each difference into a percentage of one core. The first and last
 * readings bracket the whole run for the user and system split. mean and median summarise the
 * per-second list.
 */
#include "tools/vst3host/CpuProbe.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace skinthunder::vst3host {

namespace {

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// steady_clock never jumps when the system clock is changed, so differences stay valid; its epoch
// does not matter.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CpuTime processCpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double CpuProfile::mean() const {
    if (percentPerSecond.empty())
        return 0.0;
    return std::accumulate(percentPerSecond.begin(), percentPerSecond.end(), 0.0) /
           static_cast<double>(percentPerSecond.size());
}

double CpuProfile::median() const {
    if (percentPerSecond.empty())
        return 0.0;
    std::vector<double> sorted = percentPerSecond;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    // An odd count takes the middle value and an even count averages the two middle ones:
    // {1,4,2,9} sorts to {1,2,4,9} and gives 3.
    return sorted.size() % 2 ? sorted[middle] : 0.5 * (sorted[middle - 1] + sorted[middle]);
}

CpuProfile probeCpu(int seconds, const std::function<void(double)>& pump, const std::string& label, std::FILE* log) {
    CpuProfile profile;
    const CpuTime first = processCpuTime();
    const double firstWall = wallSeconds();
    CpuTime before = first;
    double beforeWall = firstWall;
    for (int k = 1; k <= seconds; ++k) {
        pump(1000.0);
        const CpuTime after = processCpuTime();
        const double afterWall = wallSeconds();
        // Per wall second actually pumped (a pump may overrun on a loaded machine).
        const double percent = 100.0 * (after.total() - before.total()) / std::max(afterWall - beforeWall, 1e-3);
        profile.percentPerSecond.push_back(percent);
        if (log)
            std::fprintf(log, "cpu %s %d: %.2f %% of one core\n", label.c_str(), k, percent);
        before = after;
        beforeWall = afterWall;
    }
    // With seconds at 0 or below no pump runs, and both percentages stay at 0.
    const double wall = std::max(beforeWall - firstWall, 1e-3);
    profile.userPercent = 100.0 * (before.userSeconds - first.userSeconds) / wall;
    profile.systemPercent = 100.0 * (before.systemSeconds - first.systemSeconds) / wall;
    if (log) {
        std::fprintf(log, "cpu %s: mean %.2f %%, median %.2f %% (user %.2f %%, system %.2f %%) over %d s\n",
                     label.c_str(), profile.mean(), profile.median(), profile.userPercent, profile.systemPercent,
                     seconds);
        std::fflush(log);
    }
    return profile;
}

}  // namespace skinthunder::vst3host
