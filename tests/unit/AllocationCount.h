// Counts heap allocations made on this thread while counting is on (the global operator new is replaced
// for the whole unit-test binary; outside a counted stretch it only forwards to malloc).
#pragma once

namespace unittest {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    long count() const;
};

}  // namespace unittest
