#include "kit/Effect.h"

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

bool Effect::initGL(const ViewportStruct& viewport) {
    setViewport(viewport);
    if (!compileWithPrelude(shader_, fragmentSource_)) return false;
    cacheUniformLocations();
    if (!quad_.create()) return false;
    return init();
}

void Effect::deInitGL() {
    shader_.release();
    quad_.release();
    clean();
}

void Effect::cacheUniformLocations() {
    loc_.resolution = shader_.location("resolution");
    loc_.time = shader_.location("time");
    loc_.deltaTime = shader_.location("deltaTime");
    loc_.frame = shader_.location("frame");
    loc_.bpm = shader_.location("bpm");
    loc_.phase = shader_.location("phase");
    paramLocations_.clear();
    for (const Param& p : params()) paramLocations_.push_back(shader_.location(p.name().c_str()));
}

bool Effect::processOpenGL(const ProcessOpenGLStruct& frame) {
    updateClock();
    if (!shader_.ready() || !quad_.ready()) return false;
    ScopedProgram program(shader_.id());
    const ViewportStruct& vp = viewport();
    glUniform2f(loc_.resolution, static_cast<float>(vp.width), static_cast<float>(vp.height));
    glUniform1f(loc_.time, clock().time());
    glUniform1f(loc_.deltaTime, clock().deltaTime());
    glUniform1i(loc_.frame, clock().frame());
    glUniform1f(loc_.bpm, bpm());
    glUniform1f(loc_.phase, barPhase());
    const std::vector<Param>& ps = params();
    for (size_t i = 0; i < ps.size() && i < paramLocations_.size(); ++i) glUniform1f(paramLocations_[i], ps[i].value());
    return render(frame);
}

}  // namespace kit
