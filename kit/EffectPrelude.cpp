/*
 * Builds the GLSL text around an effect: a vertex shader that scales the quad's UV by maxUV and
 * holds all eight clip distances at 1.0, and a fragment prelude of frame uniforms, the input
 * sampler and one float per parameter, which the effect's source follows.
 */
#include "kit/EffectPrelude.h"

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
    // Clip planes a host left enabled keep every vertex (a plane the shader does not write clips at random).
    gl_ClipDistance[0] = 1.0; gl_ClipDistance[1] = 1.0; gl_ClipDistance[2] = 1.0; gl_ClipDistance[3] = 1.0;
    gl_ClipDistance[4] = 1.0; gl_ClipDistance[5] = 1.0; gl_ClipDistance[6] = 1.0; gl_ClipDistance[7] = 1.0;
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
    // Names go in verbatim as GLSL identifiers, so two parameters with one name would declare the
    // same uniform twice.
    for (const Param& p : params) prelude += "uniform float " + p.name() + ";\n";
    return prelude;
}

}  // namespace kit
