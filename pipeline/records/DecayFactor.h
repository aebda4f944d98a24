// Fading histories are tuned per 1/60 s: a decay parameter d becomes the per-frame factor d ^ (60 x frame
// interval), so a trail fades the same per second at any frame rate.
#pragma once

namespace pipeline {

// d clamped to [0, 0.999] (NaN: 0); the power taken in double precision. Frame interval in seconds.
float decayPerFrame(float decayParam, float frameInterval);

}  // namespace pipeline
