// The effect base: one fragment program over the screen quad, fed the kit's per-frame uniforms.
#pragma once

#include <string>
#include <vector>

#include "kit/Plugin.h"
#include "kit/ScreenQuad.h"
#include "kit/Shader.h"

namespace kit {

// The kit's vertex shader and the prelude it puts in front of every effect fragment source.
extern const char* const kEffectVertexShader;
// Prelude plus one `uniform float` per parameter, in parameter order.
std::string effectFragmentPrelude(const std::vector<Param>& params);

// Where a program compiled behind the prelude takes the kit's per-frame uniforms; looked up once after
// linking. The effect program has one; its pre and state variants get theirs set again the same way.
struct KitUniforms {
    GLint resolution = -1, time = -1, deltaTime = -1, frame = -1, bpm = -1, phase = -1;
    std::vector<GLint> params;  // one per parameter, in parameter order

    void resolve(const ShaderProgram& program, const std::vector<Param>& parameters);
    // The plug-in's current values, on the program in use: resolution is the host viewport's size (at
    // least 1 x 1).
    void set(const Plugin& plugin) const;
};

class Effect : public Plugin {
public:
    bool initGL(const ViewportStruct& viewport) override;
    void deInitGL() override;
    bool processOpenGL(const ProcessOpenGLStruct& frame) override;

    const std::string& fragmentShaderSource() const { return fragmentSource_; }

protected:
    void setFragmentShader(std::string source) { fragmentSource_ = std::move(source); }
    // Compiles a fragment source behind the prelude, with the kit's vertex shader.
    bool compileWithPrelude(ShaderProgram& program, const std::string& fragmentSource) const;

    ShaderProgram shader_;
    ScreenQuad quad_;

private:
    std::string fragmentSource_;
    KitUniforms loc_;
};

}  // namespace kit
