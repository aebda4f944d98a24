#version 410 core
// Temporal smoothing of the mask field, per channel: a change of 0.35 or more is taken at once, one of
// 0.06 or less moves the fraction amin of the way per frame. During warm-up the current field passes.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
    vec4 cur = texture(curTex, uv);
    vec4 prev = texture(prevTex, uv);
    vec4 k = clamp(vec4(amin) + smoothstep(vec4(0.06), vec4(0.35), abs(cur - prev)), 0.0, 1.0);
    fragColor = warm > 0.5 ? mix(prev, cur, k) : cur;
}
