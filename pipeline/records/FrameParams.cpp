/*
 * Reads each parameter through the index found once by name, and resolves the fixed set of names
 * the frame pipeline uses. resolve must run before any read, or every reference keeps its index of
 * -1 and returns its fallback.
 */
#include "pipeline/records/FrameParams.h"

#include <cmath>

namespace pipeline {

float ParamRef::read(const kit::Plugin& plugin, float fallbackValue) const {
    // Unresolved index, missing parameter or non-finite value all return the caller's fallback, so
    // a read never yields NaN or infinity.
    if (index_ < 0) return fallbackValue;
    const kit::Param* p = plugin.param(static_cast<uint32_t>(index_));
    if (!p) return fallbackValue;
    const float v = p->value();
    return std::isfinite(v) ? v : fallbackValue;
}

// Names are matched as written; one the effect lacks leaves that reference reading its fallback.
void FrameParams::resolve(const kit::Plugin& plugin) {
    maskSource.resolve(plugin, "Mask_Source");
    scope.resolve(plugin, "Scope");
    lumaKey.resolve(plugin, "Luma_Key");
    edgeSmooth.resolve(plugin, "Edge_Smooth");
    motionMode.resolve(plugin, "Motion_Mode");
    motion.resolve(plugin, "Motion");
    motionSens.resolve(plugin, "Motion_Sens");
    motionDecay.resolve(plugin, "Motion_Decay");
    inertia.resolve(plugin, "Inertia");
    delay.resolve(plugin, "Delay");
    debris.resolve(plugin, "Debris");
    collide.resolve(plugin, "Collide");
    ground.resolve(plugin, "Ground");
    material.resolve(plugin, "Material");
    renderScale.resolve(plugin, "Render_Scale");
}

}  // namespace pipeline
