#version 410 core
// Gradient pre-pass of the body physics: once per field texel, the body signal's central differences and
// its change since the last frame, so the physics window reads each of them once instead of forming them
// again at every window point. The target is the field grid padded by `pad` texels on every side; a texel
// of the padding holds what the edge-clamped field gives there, so a linear read of this target anywhere
// within the padding equals the same differences formed from linear reads of the field.
//   rg: spatial gradient (signal per uv), b: temporal derivative (signal per second), a: the mask's g
out vec4 fragColor;

uniform sampler2D fieldTex;  // mask field: g small blur of the mask, a luma
uniform sampler2D physVTex;  // previous spring target: b and a last frame's g and a
uniform vec2 fieldTexel;
uniform int pad;             // texels of padding on each side
uniform float dt;            // seconds since the previous frame

ivec2 gridMax;

vec4 fieldAt(ivec2 p) { return texelFetch(fieldTex, clamp(p, ivec2(0), gridMax), 0); }

float sig(ivec2 p)
{
    vec4 f = fieldAt(p);
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    gridMax = textureSize(fieldTex, 0) - 1;
    ivec2 n = ivec2(gl_FragCoord.xy) - pad;  // field texel this padded texel stands for
    vec2 g = vec2(sig(n + ivec2(1, 0)) - sig(n - ivec2(1, 0)), sig(n + ivec2(0, 1)) - sig(n - ivec2(0, 1))) /
             (2.0 * fieldTexel);
    ivec2 c = clamp(n, ivec2(0), gridMax);
    vec4 f = texelFetch(fieldTex, c, 0);
    vec4 pv = texelFetch(physVTex, c, 0);
    float t = (0.75 * f.g + 0.25 * f.a - (0.75 * pv.b + 0.25 * pv.a)) / dt;
    fragColor = vec4(g, t, f.g);
}
