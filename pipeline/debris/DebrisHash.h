// The debris shaders' integer hash (debris_hash.glsl) on the CPU, bit for bit: one uniform number in [0, 1)
// per piece, counter (debris frame or flicker slot) and stream. Integer arithmetic throughout, so a counter
// of 8,500 or of 60,000 gives numbers as varied as a counter of 5.
#pragma once

#include <cstdint>

namespace debris {

constexpr uint32_t mixBits(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The stream is spread over all 32 bits (golden-ratio multiple) so that streams a few low bits apart do
// not correlate.
constexpr float pieceRandom(int piece, uint32_t counter, uint32_t stream) {
    const uint32_t h = mixBits(mixBits(mixBits(counter) ^ static_cast<uint32_t>(piece)) ^ (stream * 0x9E3779B9u));
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Streams of the simulation (debris_simulate.frag) and of the composite's flicker.
namespace stream {
constexpr uint32_t kSpawn = 0, kDrip = 1, kBirth = 2 /* .. 5 */, kTurb = 6 /* and 7 */, kCandX = 8 /* .. 31 */,
                   kCandY = 32 /* .. 55 */, kFlicker = 64;
}

}  // namespace debris
