/*
 * Examines the switch on a schedule and chooses the folder to log into. A perf_on marker in any
 * candidate folder turns logging on and picks that folder. Otherwise FX_PERF alone turns it on,
 * with the first candidate as the folder.
 */
#include "pipeline/diagnostics/PerfSwitch.h"

namespace diagnostics {

void PerfSwitch::examine(double now, std::string& folder) {
    if (now >= nextCheck_ || nextCheck_ > now + kClockWentBack) refresh(now);
    folder = folder_;
}

void PerfSwitch::refresh(double now) {
    nextCheck_ = now + kSwitchPeriod;
    on_ = system_.perfVariable();
    folder_.clear();
    const std::vector<std::string>& list = candidates();
    for (const std::string& candidate : list) {
        probe_.assign(candidate).append(kMarkerName);
        if (system_.fileExists(probe_)) {
            on_ = true;
            folder_ = candidate;
            return;
        }
    }
    // Only the variable: the log goes to the first folder, if it exists.
    if (on_ && !list.empty()) folder_ = list.front();
}

const std::vector<std::string>& PerfSwitch::candidates() {
    // While the list is empty it is asked for again on each look, so folders that appear later are
    // found.
    if (candidates_.empty()) candidates_ = system_.candidateFolders();
    return candidates_;
}

PerfSwitch& processPerfSwitch() {
    static PerfSwitch theSwitch(realPerfSystem());
    return theSwitch;
}

}  // namespace diagnostics
