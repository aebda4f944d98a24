// The "fields" segment (mask field, motion field, both physics stages and, for large outputs, the inertia
// filter) beside the effect pass, at 1920x1080 and 3840x2160 outputs and on a 10x2000 LED strip.
#pragma once

namespace fxbench {

bool benchFields(int rounds);

}  // namespace fxbench
