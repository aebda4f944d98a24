// The four programs made from the effect text, as the effect set-up assembled them: each is compiled behind
// the kit's prelude with the kit's vertex shader. The effect owns this record; the frame compiles from it.
#pragma once

#include <string>

namespace pipeline {

struct EffectSources {
    std::string full;  // the effect program
    // The same program whose wrapper leaves out the 3D conversion and the motion reveal, for the frames that
    // use neither: the library and the effect's text see the same feature lines as in the full program.
    // Empty when the effect program has neither step anyway.
    std::string lean;
    std::string pre;    // empty unless the pre pass is enabled
    std::string state;  // empty unless the state pass is enabled
};

}  // namespace pipeline
