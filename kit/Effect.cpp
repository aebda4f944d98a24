#include "kit/Effect.h"

#include <algorithm>


namespace kit {

bool compileBehindPrelude(ShaderProgram& program, const std::vector<Param>& params, const std::string& fragmentSource) {
    return program.compile(kEffectVertexShader, effectFragmentPrelude(params) + fragmentSource);
}

void KitUniforms::resolve(const ShaderProgram& program, const std::vector<Param>& parameters) {
    UniformTable::resolve(program);
    params.clear();
    for (const Param& p : parameters) params.push_back(program.location(p.name().c_str()));
}

void KitUniforms::forget() {
    UniformTable::forget();
    for (GLint& at : params) at = -1;
}

void KitUniforms::set(const Plugin& plugin, float resolutionX, float resolutionY) const {
    resolution.set(resolutionX, resolutionY);
    time.set(plugin.clock().time());
    deltaTime.set(plugin.clock().deltaTime());
    frame.setInt(plugin.clock().frame());
    bpm.set(plugin.bpm());
    phase.set(plugin.barPhase());
    const std::vector<Param>& ps = plugin.params();
    for (size_t i = 0; i < ps.size() && i < params.size(); ++i)
        if (params[i] >= 0) glUniform1f(params[i], ps[i].value());
}

float viewportResolutionX(const Plugin& plugin) { return static_cast<float>(std::max(1u, plugin.viewport().width)); }
float viewportResolutionY(const Plugin& plugin) { return static_cast<float>(std::max(1u, plugin.viewport().height)); }

bool Effect::initGL(const ViewportStruct& viewport) {
    setViewport(viewport);
    if (!quad_.create()) return false;
    return init();
}

void Effect::deInitGL() {
    quad_.release();
    clean();
}

bool Effect::processOpenGL(const ProcessOpenGLStruct& frame) {
    updateClock();
    if (!quad_.ready()) return false;
    return render(frame);
}

}  // namespace kit
