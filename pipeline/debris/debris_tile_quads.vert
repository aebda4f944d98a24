#version 410 core
// The composite's quads, per tile (in one plain draw: instancing costs a software renderer a vertex run per
// instance). Within a tile, the pieces of its list can draw only inside the boxes round what they draw (and, in
// the bottom band, their contact shadow's): the busy rectangle, whole pixels, clipped to the tile. Class 1
// draws that rectangle (one quad a tile, none for a tile no piece reaches) with the tile's piece list as
// flat values; class 0 draws the rest of the tile (four quads round the rectangle, or the whole tile), so
// every pixel is written exactly once and the expensive program runs only where pieces can show.
// tileClass -1: one quad over the whole picture (the reference).
uniform sampler2D tileTex;   // per tile: the pieces that reach it, 24 bits a channel
uniform sampler2D reachTex;  // per piece: centre, reach, shadow reach (row 0); box (row 8); picture heights
uniform vec2 renderSize;     // pixels
uniform int tileClass;       // 0: what no piece reaches; 1: the busy rectangles; -1: the whole picture
out vec2 uv;
flat out vec4 tileWords;

const vec2 kCorners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                 vec2(0.0, 1.0));
const float kTilePixels = 16.0;
const float kShadowBand = 0.08;  // uv, the bottom band the contact shadow is drawn in

// The lowest piece left in the list, -1 when it is empty.
int firstPiece(uvec4 w)
{
    return w.x != 0u ? findLSB(w.x) : w.y != 0u ? 24 + findLSB(w.y) : w.z != 0u ? 48 + findLSB(w.z) :
           w.w != 0u ? 72 + findLSB(w.w) : -1;
}

// The pixels the tile's pieces can draw in, as (low x, low y, high x, high y) within the tile; empty
// (high below low) when the list is.
vec4 busyRectangle(uvec4 words, vec4 tile)
{
    vec4 box = vec4(1e9, 1e9, -1e9, -1e9);
    float height = renderSize.y;  // picture heights to pixels on both axes
    for (int i = firstPiece(words); i >= 0; i = firstPiece(words)) {
        words[i / 24] &= ~(1u << uint(i % 24));
        vec4 r = texelFetch(reachTex, ivec2(i, 0), 0);
        if (r.z >= 0.0) {
            vec4 drawn = texelFetch(reachTex, ivec2(i, 8), 0) * height;
            box = vec4(min(box.xy, drawn.xy), max(box.zw, drawn.zw));
        }
        if (r.w >= 0.0) {
            // The contact shadow: r.w across x, r.w / 5 about the floor line in y, inside the bottom band.
            box.xy = min(box.xy, vec2(r.x - r.w, max(0.03 - 0.2 * r.w, 0.0)) * height);
            box.zw = max(box.zw, vec2(r.x + r.w, min(0.03 + 0.2 * r.w, kShadowBand)) * height);
        }
    }
    // Whole pixels with one to spare on each side, against rounding where uv meets the reach test.
    box = vec4(floor(box.xy) - 1.0, ceil(box.zw) + 1.0);
    return vec4(max(box.xy, tile.xy), min(box.zw, tile.zw));
}

void main()
{
    // Clip planes a host left enabled keep every vertex (a plane the shader does not write clips at random).
    gl_ClipDistance[0] = 1.0; gl_ClipDistance[1] = 1.0; gl_ClipDistance[2] = 1.0; gl_ClipDistance[3] = 1.0;
    gl_ClipDistance[4] = 1.0; gl_ClipDistance[5] = 1.0; gl_ClipDistance[6] = 1.0; gl_ClipDistance[7] = 1.0;
    vec2 corner = kCorners[gl_VertexID % 6];
    tileWords = vec4(0.0);
    if (tileClass < 0) {
        uv = corner;
        gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
        return;
    }
    int quadsPerTile = tileClass == 0 ? 4 : 1;
    int quad = (gl_VertexID / 6) % quadsPerTile;
    int tileIndex = gl_VertexID / (6 * quadsPerTile);
    int columns = textureSize(tileTex, 0).x;
    ivec2 t = ivec2(tileIndex % columns, tileIndex / columns);
    vec4 tile = vec4(vec2(t), vec2(t + 1)) * kTilePixels;
    tileWords = texelFetch(tileTex, t, 0);
    vec4 busy = busyRectangle(uvec4(tileWords), tile);
    bool empty = busy.x >= busy.z || busy.y >= busy.w;

    vec4 rect;  // pixels
    if (tileClass == 1)
        rect = empty ? vec4(0.0) : busy;
    else if (empty)
        rect = quad == 0 ? tile : vec4(0.0);
    else if (quad == 0)
        rect = vec4(tile.x, tile.y, busy.x, tile.w);  // left of the rectangle, the tile's height
    else if (quad == 1)
        rect = vec4(busy.z, tile.y, tile.z, tile.w);  // right of it
    else if (quad == 2)
        rect = vec4(busy.x, tile.y, busy.z, busy.y);  // below it
    else
        rect = vec4(busy.x, busy.w, busy.z, tile.w);  // above it
    // Quads meet at the same whole-pixel values, so no pixel is drawn twice or left out.
    uv = mix(rect.xy, rect.zw, corner) / renderSize;
    bool none = rect.x >= rect.z || rect.y >= rect.w;
    gl_Position = none ? vec4(2.0, 2.0, 2.0, 1.0) : vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
