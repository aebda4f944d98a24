#version 410 core
// Reveal field at the stabilisation size, over the whole allocated input texture: a texel reveals when
// enough of its 3 x 3 block changed between two stabilised frames, so single noisy texels do not. The
// stabilisation pass stores each texel's change test once (changeTex r: 1 or 0); four linear reads at texel
// corners count the block here: a 2 x 2 quarter, two 1 x 2 halves and the far corner texel. Edge-clamped
// reads replicate the edge texel as before. The trail blurs, decays and never falls below the raw reveal.
// Output: r trail, g raw, b 0, a 1.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D changeTex;  // this frame's change test per texel
uniform sampler2D histTex;    // the reveal field of the previous frame
uniform vec2 texel;           // one texel of the reveal field in uv
uniform float decay;          // per frame
uniform float warm;

void main()
{
    float n = 4.0 * texture(changeTex, uv - 0.5 * texel).r + 2.0 * texture(changeTex, uv + vec2(1.0, -0.5) * texel).r +
              2.0 * texture(changeTex, uv + vec2(-0.5, 1.0) * texel).r + texture(changeTex, uv + texel).r;
    n = floor(n + 0.5);  // whole texels: the filtered 8-bit reads are only near the quarters and halves
    float raw = smoothstep(2.5, 5.0, n) * warm;
    // The trail's taps are centre-aligned: fetches of edge-clamped texels.
    ivec2 c = ivec2(gl_FragCoord.xy);
    ivec2 top = textureSize(histTex, 0) - 1;
    float hb = 0.5 * texelFetch(histTex, c, 0).r +
               0.125 * (texelFetch(histTex, ivec2(min(c.x + 2, top.x), c.y), 0).r +
                        texelFetch(histTex, ivec2(max(c.x - 2, 0), c.y), 0).r +
                        texelFetch(histTex, ivec2(c.x, min(c.y + 2, top.y)), 0).r +
                        texelFetch(histTex, ivec2(c.x, max(c.y - 2, 0)), 0).r);
    fragColor = vec4(max(raw, hb * decay), raw, 0.0, 1.0);
}
