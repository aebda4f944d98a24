// The debris integer hash, shared by the simulation and the reach pass (pipeline/debris/DebrisHash.h is the
// same on the CPU, bit for bit). Every bit of the counter (debris frame or 1/15 s flicker slot) matters, so
// the numbers keep their full variety however long the show runs.

// lowbias32.
uint mixBits(uint x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// One uniform number in [0, 1) per piece, counter and stream. The stream is spread over all 32 bits first:
// streams that differ in a few low bits alone came out slightly correlated (about -0.002).
float rnd(int i, uint n, uint stream)
{
    return float(mixBits(mixBits(mixBits(n) ^ uint(i)) ^ (stream * 0x9E3779B9u)) >> 8) * (1.0 / 16777216.0);
}

// Streams: one per random choice (the spawn candidates take 24 each).
const uint kSpawnStream = 0u, kDripStream = 1u, kBirthStream = 2u, kTurbStream = 6u, kCandXStream = 8u,
           kCandYStream = 32u, kFlickerStream = 64u;
