// Helpers for the motion, reveal, physics and inertia pass tests: writing a prepared history into a
// render target, and the smoothstep the shaders use.
#pragma once

#include <algorithm>
#include <vector>

#include "tests/gl/PipelineSupport.h"

namespace testmotion {

using testpipe::Vec4;

// Replaces the whole target's content (bottom row first), as if an earlier frame had written it.
inline void upload(const pipeline::RenderTarget& t, const std::vector<Vec4>& texels) {
    glBindTexture(GL_TEXTURE_2D, t.texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

inline void fill(const pipeline::RenderTarget& t, Vec4 v) {
    upload(t, testpipe::uniformTexels(t.width(), t.height(), v));
}

inline float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The largest value of one channel over a read-back.
inline float maxOf(const std::vector<Vec4>& texels, int channel) {
    float m = -1e30f;
    for (const Vec4& v : texels) m = std::max(m, v[static_cast<size_t>(channel)]);
    return m;
}

}  // namespace testmotion
