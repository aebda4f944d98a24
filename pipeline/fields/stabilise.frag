#version 410 core
// Input stabilisation over the whole allocated input texture: the alpha is smoothed over time (a change
// of 0.45 or more passes at once, one of 0.1 or less moves amin of the way per frame), colour is not.
// Where the current alpha has almost vanished the straight colour comes from the previous frame, so a
// fading edge keeps its colour instead of fading through black. Premultiplied in and out.
in vec2 uv;
out vec4 fragColor;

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
}
