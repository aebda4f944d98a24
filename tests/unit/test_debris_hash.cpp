// The debris hash on the CPU (the shaders' copy is compared with it bit for bit in the GL tests).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "pipeline/debris/DebrisHash.h"

namespace {

// The streams of one piece and frame are independent numbers: no two of the spawn, drip, birth and
// turbulence streams, nor the first candidates' or the flicker stream, correlate. 96 pieces over 200,000
// frames, 19.2 million pairs: a correlation's standard deviation is 0.00023, and streams a few low bits
// apart (2 and 4, 1 and 7) correlated at about -0.002 before the stream was spread over all 32 bits.
TEST(DebrisHash, StreamsDoNotCorrelate) {
    namespace st = debris::stream;
    const uint32_t streams[] = {st::kSpawn,     st::kDrip,      st::kBirth,     st::kBirth + 1, st::kBirth + 2,
                                st::kBirth + 3, st::kTurb,      st::kTurb + 1,  st::kCandX,     st::kCandX + 1,
                                st::kCandX + 2, st::kCandY,     st::kCandY + 1, st::kFlicker};
    constexpr size_t kStreams = sizeof(streams) / sizeof(streams[0]);
    double sum[kStreams] = {}, squares[kStreams] = {}, products[kStreams][kStreams] = {};
    const uint32_t frames = 200000;
    for (uint32_t n = 0; n < frames; ++n)
        for (int i = 0; i < 96; ++i) {
            double v[kStreams];
            for (size_t s = 0; s < kStreams; ++s) {
                v[s] = debris::pieceRandom(i, n, streams[s]) - 0.5;
                sum[s] += v[s];
                squares[s] += v[s] * v[s];
            }
            for (size_t a = 0; a < kStreams; ++a)
                for (size_t b = a + 1; b < kStreams; ++b) products[a][b] += v[a] * v[b];
        }
    const double count = 96.0 * frames;
    for (size_t a = 0; a < kStreams; ++a) {
        EXPECT_NEAR(squares[a] / count, 1.0 / 12.0, 0.001) << "stream " << streams[a] << " is uniform";
        for (size_t b = a + 1; b < kStreams; ++b) {
            const double cov = products[a][b] / count - (sum[a] / count) * (sum[b] / count);
            const double corr = cov / std::sqrt((squares[a] / count) * (squares[b] / count));
            // 5 standard deviations.
            EXPECT_LT(std::fabs(corr), 0.00115) << "streams " << streams[a] << " and " << streams[b];
        }
    }
}

}  // namespace
