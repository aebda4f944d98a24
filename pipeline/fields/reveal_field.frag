#version 410 core
// Reveal field at the stabilisation size, over the whole allocated input texture: a texel reveals when
// enough of its 3 x 3 block changed between two stabilised frames, so single noisy texels do not.
// The trail blurs, decays and never falls below the raw reveal. Output: r trail, g raw, b 0, a 1.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;   // stabilised frame of this frame, premultiplied
uniform sampler2D prevTex;  // stabilised frame of the previous frame
uniform sampler2D histTex;  // the reveal field of the previous frame
uniform vec2 texel;         // one texel of the reveal field in uv
uniform float thr;          // a texel changed when its luma or 0.8 x its alpha changed by this much
uniform float decay;        // per frame
uniform float warm;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main()
{
    float n = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 p = uv + vec2(float(i), float(j)) * texel;
            vec4 c = texture(curTex, p);
            vec4 q = texture(prevTex, p);
            float d = max(abs(luma(c.rgb) - luma(q.rgb)), abs(c.a - q.a) * 0.8);
            n += step(thr, d);
        }
    }
    float raw = smoothstep(2.5, 5.0, n) * warm;
    float hb = 0.5 * texture(histTex, uv).r +
               0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r + texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r + texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    fragColor = vec4(max(raw, hb * decay), raw, 0.0, 1.0);
}
