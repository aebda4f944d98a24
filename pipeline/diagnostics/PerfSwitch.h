// The performance log's process-wide switch: on while FX_PERF exists or a file named perf_on lies in one
// of the product folders; examined at most once per three seconds per process, so logging starts and
// stops while the host runs.
#pragma once

#include <string>
#include <vector>

#include "pipeline/diagnostics/PerfSystem.h"

namespace diagnostics {

constexpr double kSwitchPeriod = 3.0;      // s between examinations of the switch
constexpr double kClockWentBack = 10.0;    // a next time further ahead than this means the clock went back
constexpr const char* kMarkerName = "perf_on";
constexpr const char* kLogName = "perf.log";

class PerfSwitch {
public:
    explicit PerfSwitch(PerfSystem& system) : system_(system) {}
    PerfSwitch(const PerfSwitch&) = delete;
    PerfSwitch& operator=(const PerfSwitch&) = delete;

    PerfSystem& system() { return system_; }

    // Looks again when the last look is three seconds old (or the clock went back); copies the folder to
    // log into to `folder` (empty when off, or on through FX_PERF with no folder known).
    void examine(double now, std::string& folder);
    bool on() const { return on_; }
    const std::string& folder() const { return folder_; }

private:
    void refresh(double now);
    const std::vector<std::string>& candidates();

    PerfSystem& system_;
    bool on_ = false;
    std::string folder_;
    double nextCheck_ = 0.0;
    // Kept once it holds a folder; rebuilt from the environment on each look while empty.
    std::vector<std::string> candidates_;
    std::string probe_;  // reused, so a look allocates nothing once the list is built
};

// The process's switch, on the real system.
PerfSwitch& processPerfSwitch();

}  // namespace diagnostics
