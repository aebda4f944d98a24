// What an effect's hooks set through the framework: uniforms of its own, looked up by name once after
// linking on every program made from the effect's text (the full and the lean effect program, the pre and
// the state program), and textures on the units the framework leaves free, unbound again after the hooks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/FrameBindings.h"
#include "kit/Shader.h"
#include "pipeline/effect/EffectUnits.h"

namespace framework {

class HookBindings {
public:
    // Units no framework sampler of the effect pass's unit map uses: an effect's hooks bind their own
    // textures there (2, 7, 13 and 14).
    static bool isFreeUnit(GLuint unit) { return pipeline::isHookUnit(unit); }

    // The programs made from the effect's text; one not compiled is not ready and has no locations.
    enum Program { kFull, kLean, kPre, kState, kPrograms };

    // At construction: a handle for a uniform of the effect's own text. No GL call.
    int declare(const std::string& name);
    // After linking, with every program (any may not be ready): every declared name looked up.
    void resolve(const std::array<const kit::ShaderProgram*, kPrograms>& programs);
    void release();
    // The location of a declared uniform in the full or the lean program; -1 when unused or unknown.
    GLint location(int handle, bool lean) const;
    // Calls set(program, location) for every program that uses the declared uniform: with the program
    // named, no program need be in use.
    template <typename Set>
    void forEachUse(int handle, Set set) const {
        if (handle < 0 || static_cast<size_t>(handle) >= names_.size()) return;
        for (int p = 0; p < kPrograms; ++p)
            if (at_[static_cast<size_t>(handle)][p] >= 0) set(ids_[p], at_[static_cast<size_t>(handle)][p]);
    }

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
    std::vector<std::array<GLint, kPrograms>> at_;
    std::array<GLuint, kPrograms> ids_{};
    uint32_t boundUnits_ = 0;  // bit n: unit n holds a hook's texture
    kit::FrameBindings* frame_ = nullptr;  // the frame's record while a hook runs
};

}  // namespace framework
