#version 410 core
// Tile lists, once per frame: one fragment per tile of the composite. Each of the four channels holds 24
// pieces as bits of an exact integer (piece i: channel i / 24, bit i % 24): the pieces whose reach and box,
// or whose contact shadow in the bottom band, touch the tile.
out vec4 fragColor;

uniform sampler2D reachTex;  // per piece: projected centre, reach, shadow reach (row 0); box (row 8)
uniform vec2 tileScale;      // tiles per unit of uv
uniform float aspect;

const int kPieces = 96;
const float kShadowBand = 0.08;  // uv, the bottom band the contact shadow is drawn in

void main()
{
    vec2 t = floor(gl_FragCoord.xy);
    // The tile in picture heights, widened a little against rounding at its borders.
    vec2 lo = t / tileScale;
    vec2 hi = (t + 1.0) / tileScale;
    vec2 pad = 0.001 / tileScale;
    lo = (lo - pad) * vec2(aspect, 1.0);
    hi = (hi + pad) * vec2(aspect, 1.0);
    bool shadowBand = lo.y < kShadowBand;
    uint bits[4] = uint[4](0u, 0u, 0u, 0u);
    for (int i = 0; i < kPieces; ++i) {
        vec4 r = texelFetch(reachTex, ivec2(i, 0), 0);
        vec2 d = max(max(lo - r.xy, r.xy - hi), 0.0);
        vec4 box = texelFetch(reachTex, ivec2(i, 8), 0);
        bool reaches = r.z >= 0.0 && dot(d, d) <= r.z * r.z && all(lessThanEqual(box.xy, hi)) &&
                       all(greaterThanEqual(box.zw, lo));
        // The shadow falls within r.w of the centre across x, and within r.w / 5 of the floor line (0.03) in y.
        bool shades = shadowBand && r.w >= 0.0 && d.x <= r.w && lo.y <= 0.03 + 0.2 * r.w && hi.y >= 0.03 - 0.2 * r.w;
        if (reaches || shades) bits[i / 24] |= 1u << uint(i % 24);
    }
    fragColor = vec4(float(bits[0]), float(bits[1]), float(bits[2]), float(bits[3]));
}
