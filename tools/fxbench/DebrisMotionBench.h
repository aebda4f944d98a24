// Debris under fast motion: a keyed subject crossing the picture in under a second (1.2 widths and 0.4
// heights a second), every material in turn, through the whole plug-in. Each material gets a fresh instance
// and 90 frames at 60 fps; the figures are the plug-in's own pass times (FX_PASS_TIMES) averaged over frames
// 61 to 90: the debris segment against the effect pass of the same frames, the sum of the segments against
// the same frames with "None", and, read back from the tile lists of those frames, the tiles listing a piece
// and the pieces per busy tile.
#pragma once

#include <string>

namespace fxbench {

// FX_PASS_TIMES must have been set when the process started (main starts itself again with it). A material
// named (as the host lists it) is timed alone after "None"; an empty name times all.
bool benchDebrisMotion(bool with2160, const std::string& material = std::string());

}  // namespace fxbench
