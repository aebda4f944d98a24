// Debris beside the effect pass at 1920x1080 and 3840x2160 outputs with 0, 48 and 96 living pieces: whole
// frames with Material "Solid" against the same frames with "None", and the debris passes one by one
// (simulation, atlas, reach and tile lists, composite) against the effect pass.
#pragma once

namespace fxbench {

bool benchDebris(int rounds);

}  // namespace fxbench
