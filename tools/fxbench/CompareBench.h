// fxbench --compare: two plug-in binaries side by side in one run, through our host (host/), at 1280x720,
// 1920x1080 and 3840x2160 with their default parameters and Render_Scale "Full". Interleaved rounds time
// a whole frame (one GPU query) and, in another frame, every draw (one query each, grouped by pass); the
// GL call layer counts the calls of one steady frame; the last frames of both are compared pixel by pixel.
// `motion` sets Motion_Mode "Motion" on both: the stab segment then runs the stabilisation and the reveal.
#pragma once

#include <string>

namespace fxbench {

bool benchCompare(const std::string& oldPlugin, const std::string& newPlugin, int rounds, bool motion = false);

}  // namespace fxbench
