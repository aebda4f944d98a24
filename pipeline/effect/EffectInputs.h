// What the framework hands one draw of a program made from the effect text: a texture for each sampler
// whose feature gives one in this pass, and the framework's values. The frame builds one per frame for
// every such program; the pre and state passes draw with a copy of their own sizes, the effect pass with the
// same record and its own textures added. EffectProgram::bind() sends it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "kit/GL.h"
#include "pipeline/effect/EffectUnits.h"

namespace pipeline {

struct EffectInputs {
    // Texture 0 keeps whatever a host left on the unit away from the program while a feature's target is
    // missing; a sampler not given is left alone (its feature is off, the program built for it does not read it).
    void give(EffectSampler s, GLuint texture) {
        textures[static_cast<size_t>(s)] = texture;
        given |= 1u << static_cast<int>(s);
    }
    bool gives(EffectSampler s) const { return (given >> static_cast<int>(s)) & 1u; }
    GLuint texture(EffectSampler s) const { return textures[static_cast<size_t>(s)]; }

    std::array<GLuint, kEffectSamplers> textures{};
    uint32_t given = 0;

    float resolutionX = 1.0f, resolutionY = 1.0f;  // the size the pass draws at
    float maxU = 1.0f, maxV = 1.0f;                // the part of inputTexture that holds the picture
    float fieldTexelX = 0.0f, fieldTexelY = 0.0f;  // one texel of the field grid
    float beatClock = 0.0f;

    // Values of the features that are on; each sent only when set.
    std::optional<float> inertiaPre;  // fxInertiaPre
    struct Texel {
        float x, y;
    };
    std::optional<Texel> preTexel;
    struct State {
        Texel texel;
        float dt;
    };
    std::optional<State> state;  // stateTexel, stateDt
    std::optional<int> stateIter;
    struct Echo {
        float age[4];
        int count;
    };
    std::optional<Echo> echo;  // echoAge, echoCount
};

}  // namespace pipeline
