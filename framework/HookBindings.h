// What an effect's hooks set through the framework: the names of the uniforms of its own (a handle is a
// place in that list; each program made from the effect's text looks them up in its one table), and
// textures on the units the framework leaves free, unbound again after the hooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/FrameBindings.h"
#include "kit/GL.h"
#include "pipeline/effect/EffectUnits.h"

namespace framework {

class HookBindings {
public:
    // Units no framework sampler of the effect pass's unit map uses: an effect's hooks bind their own
    // textures there (2, 7, 13 and 14).
    static bool isFreeUnit(GLuint unit) { return pipeline::isHookUnit(unit); }

    // At construction: a handle for a uniform of the effect's own text. No GL call.
    int declare(const std::string& name);
    // Every declared name, in declaration order.
    const std::vector<std::string>& declared() const { return names_; }
    // Clean-up: no unit is remembered.
    void release() { boundUnits_ = 0; }

    // While an effect's hook runs: the frame's bindings record, through which the hook's textures are bound.
    class InHook {
    public:
        InHook(HookBindings& hooks, kit::FrameBindings& frame) : hooks_(hooks) { hooks_.frame_ = &frame; }
        ~InHook() { hooks_.frame_ = nullptr; }
        InHook(const InHook&) = delete;
        InHook& operator=(const InHook&) = delete;

    private:
        HookBindings& hooks_;
    };
    // In a hook: binds a 2D texture on a free unit and remembers the unit; false (nothing bound) on any other
    // unit or outside a hook.
    bool bindTexture(GLuint unit, GLuint texture);
    // Unbinds every remembered unit; false when there was none.
    bool unbindAll(kit::FrameBindings& frame);

private:
    std::vector<std::string> names_;
    uint32_t boundUnits_ = 0;  // bit n: unit n holds a hook's texture
    kit::FrameBindings* frame_ = nullptr;  // the frame's record while a hook runs
};

}  // namespace framework
