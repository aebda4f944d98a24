#version 410 core
// The composite's quads: one per tile (six vertices each, in one plain draw: instancing costs a software
// renderer a vertex run per instance), each drawn by the program of its class, so every pixel is written
// exactly once and the expensive program runs only where pieces are. The tile's piece list goes to the
// fragments as flat values. tileClass -1: one quad over the whole picture (the reference).
uniform sampler2D tileTex;  // per tile: the pieces that reach it, 24 bits a channel
uniform vec2 tileScale;     // tiles per unit of uv
uniform int tileClass;      // 0: tiles no piece reaches; 1: the others; -1: the whole picture
out vec2 uv;
flat out vec4 tileWords;

const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                 vec2(0.0, 1.0));

void main()
{
    vec2 corner = kCorners[gl_VertexID % 6];
    tileWords = vec4(0.0);
    if (tileClass < 0) {
        uv = corner;
        gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
        return;
    }
    int columns = textureSize(tileTex, 0).x;
    int tile = gl_VertexID / 6;
    ivec2 t = ivec2(tile % columns, tile / columns);
    tileWords = texelFetch(tileTex, t, 0);
    bool withPieces = tileWords != vec4(0.0);
    // Neighbouring quads share their corners exactly, so no pixel is drawn twice or left out.
    uv = (vec2(t) + corner) / tileScale;
    gl_Position = withPieces == (tileClass == 1) ? vec4(uv * 2.0 - 1.0, 0.0, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
