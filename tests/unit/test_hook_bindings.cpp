// The framework's bookkeeping for an effect's hooks, without GL: handles in declaration order, and a texture
// on a unit a framework sampler uses, or bound outside a hook, is refused before any GL call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/HookBindings.h"

namespace {

TEST(HookBindings, HandlesLocationsAndUnits) {
    framework::HookBindings b;
    EXPECT_EQ(b.declare("hookGain"), 0);
    EXPECT_EQ(b.declare("hookTex"), 1);
    EXPECT_EQ(b.declared(), (std::vector<std::string>{"hookGain", "hookTex"}));
    // Every unit a framework sampler is bound to is refused; only 2, 7, 13 and 14 are the effect's.
    for (GLuint unit = 0; unit < 20; ++unit) {
        const bool free = unit == 2 || unit == 7 || unit == 13 || unit == 14;
        EXPECT_EQ(framework::HookBindings::isFreeUnit(unit), free) << "unit " << unit;
        if (!free) {
            EXPECT_FALSE(b.bindTexture(unit, 1)) << "unit " << unit;
        }
    }
    EXPECT_FALSE(b.bindTexture(2, 1)) << "a free unit, but outside a hook: no frame to bind through";
    kit::FrameBindings frame(0);  // no GL call while nothing is selected through it
    EXPECT_FALSE(b.unbindAll(frame)) << "nothing was bound";
}

}  // namespace
