/*
 * Stores parameters and host values for the plug-in and forwards each GL lifecycle call to an
 * overridable hook: initGL stores the viewport and then calls init, deInitGL calls clean, and
 * processOpenGL advances the frame clock before it calls render.
 */
#include "kit/Plugin.h"

#include "platform/Platform.h"

namespace kit {

Plugin::Plugin() : clock_(platform::realtimeNanoseconds()) {}

Plugin::~Plugin() = default;

int Plugin::findParamIndex(const std::string& name) const {
    for (size_t i = 0; i < params_.size(); ++i) {
        if (params_[i].name() == name) return static_cast<int>(i);
    }
    return -1;
}

bool Plugin::setParamValue(uint32_t index, float value) {
    Param* p = param(index);
    if (!p) return false;
    p->setValue(value);
    return true;
}

void Plugin::setHostInfo(const char* name, const char* version) {
    // A null name or version is stored as an empty string.
    hostName_ = name ? name : "";
    hostVersion_ = version ? version : "";
}

bool Plugin::initGL(const ViewportStruct& viewport) {
    viewport_ = viewport;
    return init();
}

void Plugin::deInitGL() { clean(); }

bool Plugin::processOpenGL(const ProcessOpenGLStruct& frame) {
    updateClock();
    return render(frame);
}

bool Plugin::render(const ProcessOpenGLStruct&) { return true; }

void Plugin::updateClock() {
    // Reads the host time from the last setHostTime call, so that call has to come before
    // processOpenGL for the frame to see it.
    clock_.update(kit::FrameClock::processMode(), hostTime_, platform::realtimeNanoseconds());
}

}  // namespace kit
