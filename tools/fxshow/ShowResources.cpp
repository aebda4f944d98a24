// The resources a show holds: GL objects, resident memory and the heap, checked at the end of every cycle.
#include "tools/fxshow/Show.h"

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fxshow {

namespace {

// The heap in use is the leak check. Resident memory also holds what the allocator cannot hand back: on
// Mesa's software renderer every re-created instance compiles its shaders anew, and the compiler's
// allocations leave the heap in pieces, a few MiB early in the show and less later, with nothing held.
constexpr long kHeapSlackKiB = 4 * 1024;
constexpr long kMemorySlackKiB = 64 * 1024;

// Bytes the heap has handed out and not had back (glibc); 0 where that is not known.
long heapInUseKiB() {
#if defined(__linux__) && defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
    return 0;
#endif
}

// Resident memory after the heap has handed its whole free pages back.
long residentKiB() {
#if defined(__linux__) && defined(__GLIBC__)
    malloc_trim(0);
#endif
#ifdef __linux__
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
#else
    return 0;
#endif
}

}  // namespace

void Show::cycleEnd(uint64_t cycle) {
    const host::GLCensus census = host::GLCensus::take();
    const long rss = residentKiB();
    const long heap = heapInUseKiB();
    ++figures_.resourceChecks;
    figures_.lastResidentKiB = rss;
    figures_.peakResidentKiB = std::max(figures_.peakResidentKiB, rss);
    figures_.lastHeapKiB = heap;
    if (o_.verbose) {
        std::printf("  cycle %llu at %.0f s: resident %ld KiB, heap in use %ld KiB\n",
                    static_cast<unsigned long long>(cycle), figures_.showSeconds, rss, heap);
    }
    if (!censusTaken_) {
        // The first cycle has made everything the script asks for; from then on nothing may grow.
        firstCensus_ = census;
        figures_.firstResidentKiB = rss;
        figures_.firstHeapKiB = heap;
        censusTaken_ = true;
        return;
    }
    if (census != firstCensus_) {
        if (figures_.objectFaults++ < 3) {
            figures_.calls.note("cycle " + std::to_string(cycle) + ": GL objects changed:\n" +
                                firstCensus_.difference(census));
        }
    }
    if (rss > figures_.firstResidentKiB + kMemorySlackKiB) {
        if (figures_.memoryFaults++ < 3) {
            figures_.calls.note("cycle " + std::to_string(cycle) + ": resident memory " + std::to_string(rss) +
                                " KiB, " + std::to_string(figures_.firstResidentKiB) + " KiB after the first cycle");
        }
    }
    // A leak shows here first: what is allocated and not given back, whatever the pages do.
    if (heap > figures_.firstHeapKiB + kHeapSlackKiB) {
        if (figures_.memoryFaults++ < 3) {
            figures_.calls.note("cycle " + std::to_string(cycle) + ": heap in use " + std::to_string(heap) +
                                " KiB, " + std::to_string(figures_.firstHeapKiB) + " KiB after the first cycle");
        }
    }
}

}  // namespace fxshow
