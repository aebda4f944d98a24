// The effect base: the FFGL shell of an effect drawn by fragment programs over the screen quad. It keeps the
// effect's fragment source, the screen quad and the clock, and says how a program is made from the source
// (behind the kit's prelude, with the kit's vertex shader) and which uniforms the kit gives it. The programs
// themselves belong to whatever runs the effect's pass: it compiles them in the initialise hook and sets
// the kit's uniforms on them with KitUniforms.
#pragma once

#include <string>
#include <vector>

#include "kit/EffectPrelude.h"
#include "kit/Plugin.h"
#include "kit/ScreenQuad.h"
#include "kit/Shader.h"
#include "kit/UniformTable.h"

namespace kit {

// The kit's vertex shader and the prelude it puts in front of every effect fragment source (EffectPrelude.h).
// Compiles a fragment source behind the prelude, with the kit's vertex shader.
bool compileBehindPrelude(ShaderProgram& program, const std::vector<Param>& params, const std::string& fragmentSource);

// The kit's per-frame uniforms of a program compiled behind the prelude, looked up once after linking.
struct KitUniforms : UniformTable {
    Uniform resolution{*this, "resolution"};
    Uniform time{*this, "time"};
    Uniform deltaTime{*this, "deltaTime"};
    Uniform frame{*this, "frame"};
    Uniform bpm{*this, "bpm"};
    Uniform phase{*this, "phase"};
    std::vector<GLint> params;  // one per parameter, in parameter order

    void resolve(const ShaderProgram& program, const std::vector<Param>& parameters);
    void forget();
    // The plug-in's clock, beat and parameter values and `resolution`, on the program in use. A name the
    // program does not use is not sent.
    void set(const Plugin& plugin, float resolutionX, float resolutionY) const;
};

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

    const std::string& fragmentShaderSource() const { return fragmentSource_; }

protected:
    void setFragmentShader(std::string source) { fragmentSource_ = std::move(source); }

    ScreenQuad quad_;

private:
    std::string fragmentSource_;
};

}  // namespace kit
