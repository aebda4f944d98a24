#version 410 core
// Piece atlas, 12 x 8 tiles of 32 x 32 texels, piece i at column i mod 12, row i div 12. A newborn piece's
// tile captures the square of the effect output it broke away from; every other tile is copied forward,
// so a piece keeps the look it was born with.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;      // this frame's effect output, premultiplied
uniform sampler2D prevAtlas;  // atlas of the previous set
uniform sampler2D s0Tex;      // new state: position
uniform sampler2D s2Tex;      // new state: size, spawned
uniform float aspect;

void main()
{
    vec2 t = floor(uv * vec2(12.0, 8.0));
    int i = int(t.y) * 12 + int(t.x);
    vec4 S2 = texelFetch(s2Tex, ivec2(i, 0), 0);
    if (S2.z < 0.5) {
        fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
        return;
    }
    vec2 loc = fract(uv * vec2(12.0, 8.0)) * 2.0 - 1.0;  // -1..1 across the tile
    vec2 at = texelFetch(s0Tex, ivec2(i, 0), 0).xy + loc * S2.x * vec2(1.0 / aspect, 1.0);
    fragColor = texture(fxTex, at);
}
