// The eight timed segments of a frame, in frame order. segment() opens one in the pass timer: without
// FX_PASS_TIMES that is one flag test.
#pragma once

#include "pipeline/diagnostics/PassTimer.h"

namespace pipeline {

enum class Segment { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };

inline void segment(Segment s) { diagnostics::passTimer().open(static_cast<int>(s)); }

// After the frame's last segment: the pass timer's per-frame report.
inline void reportPassTimes() { diagnostics::passTimer().report(); }

}  // namespace pipeline
