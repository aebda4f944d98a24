#include "kit/Effect.h"

#include <algorithm>

#include "kit/Scoped.h"

namespace kit {

const char* const kEffectVertexShader = R"(#version 410 core
uniform vec2 maxUV;
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 i_uv;
void main()
{
    gl_Position = vPosition;
    i_uv = vUV * maxUV;
}
)";

std::string effectFragmentPrelude(const std::vector<Param>& params) {
    std::string prelude =
        "#version 410 core\n"
        "out vec4 fragColor;\n"
        "uniform vec2 resolution;\n"
        "uniform float time;\n"
        "uniform float deltaTime;\n"
        "uniform int frame;\n"
        "uniform float bpm;\n"
        "uniform float phase;\n"
        "in vec2 i_uv;\n"
        "uniform sampler2D inputTexture;\n";
    for (const Param& p : params) prelude += "uniform float " + p.name() + ";\n";
    return prelude;
}

bool Effect::compileWithPrelude(ShaderProgram& program, const std::string& fragmentSource) const {
    return program.compile(kEffectVertexShader, effectFragmentPrelude(params()) + fragmentSource);
}

void KitUniforms::resolve(const ShaderProgram& program, const std::vector<Param>& parameters) {
    resolution = program.location("resolution");
    time = program.location("time");
    deltaTime = program.location("deltaTime");
    frame = program.location("frame");
    bpm = program.location("bpm");
    phase = program.location("phase");
    params.clear();
    for (const Param& p : parameters) params.push_back(program.location(p.name().c_str()));
}

void KitUniforms::set(const Plugin& plugin) const {
    const ViewportStruct& vp = plugin.viewport();
    // A host may instantiate with a 0 x 0 viewport and never resize: shaders divide by resolution.
    if (resolution >= 0)
        glUniform2f(resolution, static_cast<float>(std::max(1u, vp.width)),
                    static_cast<float>(std::max(1u, vp.height)));
    if (time >= 0) glUniform1f(time, plugin.clock().time());
    if (deltaTime >= 0) glUniform1f(deltaTime, plugin.clock().deltaTime());
    if (frame >= 0) glUniform1i(frame, plugin.clock().frame());
    if (bpm >= 0) glUniform1f(bpm, plugin.bpm());
    if (phase >= 0) glUniform1f(phase, plugin.barPhase());
    const std::vector<Param>& ps = plugin.params();
    for (size_t i = 0; i < ps.size() && i < params.size(); ++i)
        if (params[i] >= 0) glUniform1f(params[i], ps[i].value());
}

bool Effect::initGL(const ViewportStruct& viewport) {
    setViewport(viewport);
    leanFrame_ = false;
    if (!compileWithPrelude(shader_, fragmentSource_)) return false;
    loc_.resolve(shader_, params());
    if (!leanSource_.empty()) {
        if (!compileWithPrelude(leanShader_, leanSource_)) return false;
        leanLoc_.resolve(leanShader_, params());
    }
    if (!quad_.create()) return false;
    return init();
}

void Effect::deInitGL() {
    shader_.release();
    leanShader_.release();
    quad_.release();
    leanFrame_ = false;
    clean();
}

bool Effect::processOpenGL(const ProcessOpenGLStruct& frame) {
    updateClock();
    if (!shader_.ready() || !quad_.ready()) return false;
    leanFrame_ = leanShader_.ready() && wantsLeanProgram();
    ResettingProgram program(leanFrame_ ? leanShader_.id() : shader_.id());
    (leanFrame_ ? leanLoc_ : loc_).set(*this);
    return render(frame);
}

}  // namespace kit
