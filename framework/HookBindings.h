// What an effect's hooks set through the framework around the effect pass: uniforms of its own, looked up
// by name once after linking on both builds of the effect program (the full and the lean one), and
// textures on the units the framework leaves free, unbound again after the hooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/Shader.h"

namespace framework {

class HookBindings {
public:
    // Units no framework sampler uses: an effect's hooks bind its own textures there.
    static constexpr GLuint kFreeUnits[] = {2, 7, 13, 14};
    static bool isFreeUnit(GLuint unit);

    // At construction: a handle for a uniform of the effect's own text. No GL call.
    int declare(const std::string& name);
    // After linking, with both programs (the lean one may not be ready): every declared name looked up.
    void resolve(const kit::ShaderProgram& full, const kit::ShaderProgram& lean);
    void release();
    // The location of a declared uniform in the full or the lean program; -1 when unused or unknown.
    GLint location(int handle, bool lean) const;

    // Binds a 2D texture on a free unit and remembers the unit; false (nothing bound) on any other unit.
    bool bindTexture(GLuint unit, GLuint texture);
    // Unbinds every remembered unit; false when there was none.
    bool unbindAll();

private:
    std::vector<std::string> names_;
    std::vector<GLint> full_;
    std::vector<GLint> lean_;
    uint32_t boundUnits_ = 0;  // bit n: unit n holds a hook's texture
};

}  // namespace framework
