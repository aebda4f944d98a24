// The parameters the frame pipeline reads, looked up by name once at initialisation. A parameter the
// effect does not have reads as the pipeline's fallback, and so does a value that is not a finite number.
#pragma once

#include "kit/Plugin.h"

namespace pipeline {

class ParamRef {
public:
    void resolve(const kit::Plugin& plugin, const char* name) { index_ = plugin.findParamIndex(name); }
    bool exists() const { return index_ >= 0; }
    float read(const kit::Plugin& plugin, float fallback) const;

private:
    int index_ = -1;
};

struct FrameParams {
    ParamRef maskSource, scope, lumaKey, edgeSmooth;
    ParamRef motionMode, motion, motionSens, motionDecay;
    ParamRef inertia, delay, debris, collide, ground, material, renderScale;

    void resolve(const kit::Plugin& plugin);
};

// Values when absent.
namespace fallback {
constexpr float kMaskSource = 0.0f;
constexpr float kScope = 1.0f;  // "Person"
constexpr float kLumaKey = 0.12f;
constexpr float kEdgeSmooth = 0.8f;
constexpr float kMotionMode = 0.0f;
constexpr float kMotion = 1.0f;
constexpr float kMotionSensMotion = 0.5f;
constexpr float kMotionSensReveal = 0.6f;
constexpr float kMotionDecayMotion = 0.9f;
constexpr float kMotionDecayReveal = 0.92f;
constexpr float kInertia = 1.0f;
constexpr float kDebris = 0.0f;
constexpr float kCollide = 1.0f;
constexpr float kGround = 1.0f;
constexpr float kMaterial = 0.0f;
constexpr float kRenderScale = 0.0f;  // "Auto"
}  // namespace fallback

}  // namespace pipeline
