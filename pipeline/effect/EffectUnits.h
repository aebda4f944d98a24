// Where every program made from the effect text (the effect program and its lean build, the pre and the
// state program) reads the framework's textures: one texture unit per sampler, fixed for the programs'
// life. The units below kEffectUnits that no sampler here holds are the effect's own, for its hooks.
#pragma once

#include "kit/GL.h"

namespace pipeline {

enum class EffectSampler { Input, MaskField, MotionField, Pre, PhysField, RevealField, State, Echo0, Echo1, Echo2, Echo3,
                           InertiaField, Count };
constexpr int kEffectSamplers = static_cast<int>(EffectSampler::Count);

struct SamplerPlace {
    EffectSampler sampler;
    const char* name;
    GLuint unit;
};

// The unit map, in EffectSampler order.
constexpr SamplerPlace kSamplerPlaces[kEffectSamplers] = {
    {EffectSampler::Input, "inputTexture", 0},   {EffectSampler::MaskField, "maskField", 1},
    {EffectSampler::MotionField, "motionField", 3}, {EffectSampler::Pre, "preTex", 4},
    {EffectSampler::PhysField, "physField", 5},  {EffectSampler::RevealField, "revealField", 6},
    {EffectSampler::State, "stateTex", 8},       {EffectSampler::Echo0, "echoTex0", 9},
    {EffectSampler::Echo1, "echoTex1", 10},      {EffectSampler::Echo2, "echoTex2", 11},
    {EffectSampler::Echo3, "echoTex3", 12},      {EffectSampler::InertiaField, "inertiaField", 15},
};

constexpr bool inSamplerOrder() {
    for (int i = 0; i < kEffectSamplers; ++i)
        if (static_cast<int>(kSamplerPlaces[i].sampler) != i) return false;
    return true;
}
static_assert(inSamplerOrder(), "kSamplerPlaces lists the samplers in EffectSampler order");

constexpr GLuint unitOf(EffectSampler s) { return kSamplerPlaces[static_cast<int>(s)].unit; }
constexpr EffectSampler echoSampler(int i) { return static_cast<EffectSampler>(static_cast<int>(EffectSampler::Echo0) + i); }

// The units an effect program may read (the texture image units every GL 4.1 context has for a fragment shader).
constexpr GLuint kEffectUnits = 16;

// A unit the effect's hooks may bind a texture of their own to: below kEffectUnits and held by no sampler of
// the map (2, 7, 13 and 14).
constexpr bool isHookUnit(GLuint unit) {
    if (unit >= kEffectUnits) return false;
    for (const SamplerPlace& p : kSamplerPlaces)
        if (p.unit == unit) return false;
    return true;
}

}  // namespace pipeline
