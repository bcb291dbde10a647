#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace skinthunder::vst3host {

// The CPU time the kernel counts for this process (all its threads: the host's main thread, its
// audio thread and whatever the plug-in runs), and for the calling thread alone. Not wall time:
// a process that sleeps while waiting costs nothing here.
struct CpuTime {
    double userSeconds = 0.0;
    double systemSeconds = 0.0;
    double total() const { return userSeconds + systemSeconds; }
};

CpuTime processCpuTime();
double threadCpuSeconds();

// What a process costs while something runs: the percentage of one core it used in each second.
struct CpuProfile {
    std::vector<double> percentPerSecond;
    double userPercent = 0.0;    // over the whole time
    double systemPercent = 0.0;  // over the whole time
    double mean() const;
    double median() const;
};

// Runs `pump` (which must run the host's loop for the given milliseconds of real time) one
// second at a time for `seconds` seconds, measuring the process's CPU time around each second.
// With a log, each second is printed as "cpu LABEL k: P % of one core" and then the summary
// "cpu LABEL: mean P %, median P % (user U %, system S %) over N s".
CpuProfile probeCpu(int seconds, const std::function<void(double)>& pump, const std::string& label, std::FILE* log);

}  // namespace skinthunder::vst3host
