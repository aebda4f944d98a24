// The effect base: the FFGL shell of an effect drawn by fragment programs over the screen quad. It keeps the
// screen quad and the clock, and says how a program is made from a fragment source (behind the kit's
// prelude, with the kit's vertex shader). The sources and the programs belong to whatever runs the effect's
// passes: it compiles them in the initialise hook and sets the prelude's uniforms on them.
#pragma once

#include <string>
#include <vector>

#include "kit/EffectPrelude.h"
#include "kit/Plugin.h"
#include "kit/ScreenQuad.h"
#include "kit/Shader.h"

namespace kit {

// The kit's vertex shader and the prelude it puts in front of every effect fragment source (EffectPrelude.h).
// Compiles a fragment source behind the prelude, with the kit's vertex shader.
bool compileBehindPrelude(ShaderProgram& program, const std::vector<Param>& params, const std::string& fragmentSource);

// `resolution` of a pass drawn at the host's viewport: the viewport record's size, at least 1 x 1 (a host may
// instantiate with a 0 x 0 viewport and never resize: shaders divide by it).
float viewportResolutionX(const Plugin& plugin);
float viewportResolutionY(const Plugin& plugin);

class Effect : public Plugin {
public:
    // Stores the viewport, makes the quad, then the initialise hook (which compiles the programs).
    bool initGL(const ViewportStruct& viewport) override;
    // Releases the quad, then the clean-up hook.
    void deInitGL() override;
    // The clock, then the render hook.
    bool processOpenGL(const ProcessOpenGLStruct& frame) override;

protected:
    ScreenQuad quad_;
};

}  // namespace kit
