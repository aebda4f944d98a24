// What a fuzz run counts. A crash ends the process, so a run that reports at all had none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

struct Figures {
    uint64_t calls = 0;           // plugMain calls
    uint64_t frames = 0;          // code 17 calls
    uint64_t framesDrawn = 0;     // code 17 calls that reported success (their pixels were checked)
    uint64_t instances = 0;       // successful code 18 calls
    uint64_t glErrors = 0;        // calls after which GL reported an error
    uint64_t stateChanges = 0;    // calls after which the host's GL state differed
    uint64_t invalidPixels = 0;   // pixels of drawn frames that are not valid premultiplied colour
    uint64_t invalidFrames = 0;   // drawn frames with at least one invalid pixel
    uint64_t leakedObjects = 0;   // GL objects left after every instance was de-instantiated
    std::vector<std::string> firstFaults;  // descriptions of the first few faults

    uint64_t faults() const { return glErrors + stateChanges + invalidFrames + leakedObjects; }
    void note(const std::string& what) {
        if (firstFaults.size() < 12) firstFaults.push_back(what);
    }
};

}  // namespace toolkit
