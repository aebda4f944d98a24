/*
 * Runs the effect's lifecycle around the screen quad: initGL stores the viewport and makes the
 * quad before the init hook, processOpenGL updates the clock and renders only with a ready quad,
 * and deInitGL releases the quad before cleaning.
 */
#include "kit/Effect.h"

#include <algorithm>


namespace kit {

bool compileBehindPrelude(ShaderProgram& program, const std::vector<Param>& params, const std::string& fragmentSource) {
    return program.compile(kEffectVertexShader, effectFragmentPrelude(params) + fragmentSource);
}

// The 1u literal matches the unsigned width so std::max deduces one type; for example, width 1920
// gives 1920.0f.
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
