#version 410 core
// Input stabilisation over the whole allocated input texture: the alpha is smoothed over time (a change
// of 0.45 or more passes at once, one of 0.1 or less moves amin of the way per frame), colour is not.
// Where the current alpha has almost vanished the straight colour comes from the previous frame, so a
// fading edge keeps its colour instead of fading through black. Premultiplied in and out.
// With FX_CHANGE (the reveal runs this frame) output 1 is the reveal's change test of this texel, stored
// once for the nine blocks that read it: r 1 when the stabilised frame, as its 8-bit target holds it,
// differs from the previous one in luma or in 0.8 x alpha by at least thr, else 0.
in vec2 uv;
layout(location = 0) out vec4 fragColor;
#ifdef FX_CHANGE
layout(location = 1) out vec4 changeOut;
uniform float thr;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
#endif

uniform sampler2D inputTexture;  // the host's input, addressed without maxUV
uniform sampler2D prevTex;       // the previous stabilised frame
uniform float amin;
uniform float warm;

void main()
{
    vec4 cur = texture(inputTexture, uv);
    vec4 prev = texture(prevTex, uv);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(cur.a - prev.a)), 0.0, 1.0);
    float alpha = warm > 0.5 ? mix(prev.a, cur.a, k) : cur.a;
    vec3 s = vec3(0.0);
    if (cur.a > 0.02) {
        s = cur.rgb / cur.a;
    } else if (prev.a > 1e-3) {
        s = prev.rgb / prev.a;
    }
    fragColor = vec4(s * alpha, alpha);
#ifdef FX_CHANGE
    vec4 stored = floor(clamp(fragColor, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
    float d = max(abs(luma(stored.rgb) - luma(prev.rgb)), abs(stored.a - prev.a) * 0.8);
    changeOut = vec4(step(thr, d), 0.0, 0.0, 1.0);
#endif
}
