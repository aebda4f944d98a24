// ---------------------------------------------------------------- ZevER common
// Relies on the kit prelude (resolution, time, inputTexture, fragColor) and on the parameter uniforms
// Scope, Mask_Source, Luma_Key and Inertia. Samplers whose feature is off are left unbound: only effects
// that enable the feature may read them.

// Extent of the picture inside inputTexture: i_uv runs from 0 to maxUV.
uniform vec2 maxUV;

// Mask field: r mask, g small blur (soft), b large blur (wide), a luma. Plain uv.
uniform sampler2D maskField;
uniform vec2 fieldTexel;   // one mask-field texel in uv units
uniform float beatClock;   // host bars elapsed modulo 1024, plus the bar phase

// Motion field: r motion history, g raw motion, b luma. Only while the motion field is produced.
uniform sampler2D motionField;
vec4 motionAt(vec2 p) { return texture(motionField, clamp(p, 0.0, 1.0)); }

// Physics field: rg body velocity (uv per second), ba inertial spring displacement (uv).
uniform sampler2D physField;
vec2 bodyVel(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).ba; }

// Effect memory from the previous frame; only for effects that call EnableState.
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;     // seconds since the previous frame
uniform int stateIter;     // memory pass number within this frame

// Past frames, newest first; only for effects that call EnableHistory.
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;      // seconds, x for echoTex0 .. w for echoTex3
uniform int echoCount;
vec4 echoAt(int i, vec2 p) {
    vec2 q = clamp(p, 0.0, 1.0);
    if (i == 0) return texture(echoTex0, q);
    if (i == 1) return texture(echoTex1, q);
    if (i == 2) return texture(echoTex2, q);
    return texture(echoTex3, q);
}

// The memory at p, filtered.
vec4 stateAt(vec2 p) { return texture(stateTex, clamp(p, 0.0, 1.0)); }
// The texel under p, unfiltered, for per-cell data.
vec4 stateCell(vec2 p) {
    ivec2 s = textureSize(stateTex, 0);
    ivec2 c = clamp(ivec2(p * vec2(s)), ivec2(0), s - 1);
    return texelFetch(stateTex, c, 0);
}

// Output of the pre pass; only for effects that call EnablePre.
uniform sampler2D preTex;
uniform vec2 preTexel;
vec4 preAt(vec2 p) { return texture(preTex, clamp(p, 0.0, 1.0)); }
vec4 preCell(vec2 p) {
    ivec2 s = textureSize(preTex, 0);
    ivec2 c = clamp(ivec2(p * vec2(s)), ivec2(0), s - 1);
    return texelFetch(preTex, c, 0);
}

#define PI 3.14159265359
#define TAU 6.28318530718

// P space: x from 0 to ASPECT(), y from 0 to 1. A zero resolution.y counts as 1.
float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }

// Counter-clockwise rotation by a radians.
mat2 rot2(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}
