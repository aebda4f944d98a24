// The effect base: one fragment program over the screen quad, fed the kit's per-frame uniforms. An effect
// may add a lean build of the same program for the frames that skip some of its steps.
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
    // least 1 x 1). A name the program does not use (-1) is not sent.
    void set(const Plugin& plugin) const;
};

class Effect : public Plugin {
public:
    bool initGL(const ViewportStruct& viewport) override;
    void deInitGL() override;
    bool processOpenGL(const ProcessOpenGLStruct& frame) override;

    const std::string& fragmentShaderSource() const { return fragmentSource_; }
    const std::string& leanFragmentShaderSource() const { return leanSource_; }

protected:
    void setFragmentShader(std::string source) { fragmentSource_ = std::move(source); }
    // A second build of the effect's source that leaves out steps many frames skip. When set, GL
    // initialisation compiles it beside the effect program (either failing fails it), and every frame for
    // which wantsLeanProgram() answers true runs it instead, drawing the same picture for less work.
    void setLeanFragmentShader(std::string source) { leanSource_ = std::move(source); }
    // Asked once per frame, before the kit's uniforms are set.
    virtual bool wantsLeanProgram() const { return false; }
    // Whether this frame runs the lean program (decided at the start of processOpenGL).
    bool leanFrame() const { return leanFrame_; }
    // Compiles a fragment source behind the prelude, with the kit's vertex shader.
    bool compileWithPrelude(ShaderProgram& program, const std::string& fragmentSource) const;

    ShaderProgram shader_;
    ShaderProgram leanShader_;  // not ready when the effect has no lean source
    ScreenQuad quad_;

private:
    std::string fragmentSource_;
    std::string leanSource_;
    KitUniforms loc_;
    KitUniforms leanLoc_;
    bool leanFrame_ = false;
};

}  // namespace kit
