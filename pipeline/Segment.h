// The eight timed segments of a frame, in frame order. segment() is where the pass timer will open each
// one; it does nothing yet.
#pragma once

namespace pipeline {

enum class Segment { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };

inline void segment(Segment) {}

}  // namespace pipeline
