// Counts the live GL objects of the current context by probing glIs* over a range of names, for
// leak tests: take one before and one after, they must be equal.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace host {

struct GLCensus {
    int textures = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int buffers = 0;
    int vertexArrays = 0;
    int programs = 0;
    int shaders = 0;
    int samplers = 0;
    int queries = 0;
    int transformFeedbacks = 0;

    // Probes names 1..N per kind, where N is at least minNames and beyond the name GL would hand out
    // next for that kind, so objects made by a plug-in that keeps counting up are still seen.
    // Only names that became objects count (a generated name never bound is not an object).
    static GLCensus take(uint32_t minNames = 4096);

    std::string describe() const;
    // "textures: 3 -> 5" lines for every kind that differs; empty when equal.
    std::string difference(const GLCensus& after) const;

    bool operator==(const GLCensus& o) const;
    bool operator!=(const GLCensus& o) const { return !(*this == o); }
};

inline void PrintTo(const GLCensus& c, std::ostream* os) { *os << c.describe(); }

}  // namespace host
