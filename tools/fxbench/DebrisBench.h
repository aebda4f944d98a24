// The "debris" segment (simulation, atlas and composite) beside the effect pass, at 1280x720 and
// 1920x1080 outputs with 0, 48 and 96 living pieces.
#pragma once

namespace fxbench {

bool benchDebris(int rounds);

}  // namespace fxbench
