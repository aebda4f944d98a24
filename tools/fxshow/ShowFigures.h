// What a show run counts: the calls' faults (GL errors and host-state changes, through the call checker of host/toolkit),
// the pictures', the resources', and the wear checks that compare an instance aged by the show with a
// young one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/toolkit/Figures.h"

namespace fxshow {

struct ShowFigures {
    toolkit::Figures calls;           // plugMain calls, GL errors, host-state changes, first faults
    double showSeconds = 0;          // show time covered at 60 frames per second
    double hostSecondsSent = 0;      // host time that went forwards (seeks and pauses aside)
    double lastHostTime = 0;
    uint64_t showFrames = 0;         // show steps (each draws every live show instance)
    uint64_t instanceFrames = 0;     // code 17 calls of every instance, probes included
    uint64_t instancesMade = 0;
    uint64_t pictureChecks = 0, invalidPictures = 0;
    uint64_t resourceChecks = 0, objectFaults = 0, memoryFaults = 0;
    uint64_t failedFrames = 0;       // code 17 answered failure on a valid frame
    uint64_t wearChecks = 0, wearFaults = 0;
    uint64_t windows = 0;
    uint64_t debrisWraps = 0;        // debris windows whose old probe's debris time wrapped within them
    long firstResidentKiB = 0, lastResidentKiB = 0, peakResidentKiB = 0;
    long firstHeapKiB = 0, lastHeapKiB = 0;  // allocated and not freed (glibc), 0 where unknown
    std::vector<std::string> wearNotes;

    uint64_t faults() const {
        return calls.faults() + invalidPictures + objectFaults + memoryFaults + failedFrames + wearFaults;
    }
    void wear(const std::string& what) {
        ++wearFaults;
        if (wearNotes.size() < 24) wearNotes.push_back(what);
    }
};

}  // namespace fxshow
