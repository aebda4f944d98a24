// The random choices of the Dadiri effect (effects/dadiri/dadiri.glsl and the library's hashes) computed on
// the CPU in 32-bit float as the shader computes them, and the `time` the plug-in's clock hands the shader.
// fxshow emulates with it many more glitch steps than it can afford to draw; the end-to-end reference test
// (tests/e2e/test_dadiri_reference.cpp) draws with it and holds it to the plug-in's own pictures, young and
// old.
#pragma once

namespace fxshow::dadiri {

float fract(float v);

// The library's hashes.
float hash11(float p);
float hash21(float x, float y);
struct Pair {
    float x = 0, y = 0;
};
Pair hash22(float x, float y);

// The glitch step: 8 per second at Rate 1.
float glitchStep(float time, float rate);

// Horizontal slices: how many over the picture height, and the shift (uv) of the slice at uv.y, 0 when it
// stays.
float bands(float step);
float sliceShift(float uvY, float step, float amount);
// Corrupted blocks of the 14 x 9 grid: the move (uv) of block (bx, by), 0 when it stays.
Pair blockMove(float bx, float by, float step, float amount);
// Pixel-sort smear of the 1/140 row at uv.y: the row's hash, below smear x 0.2 for a smeared row.
float smearHash(float uvY, float step);
bool smeared(float uvY, float step, float smear);
// Channel split distance (uv).
float splitDistance(float step, float split);

// Data columns: cw = 0.012 P units wide; their speed down the picture (picture heights per second); whether
// column xc shows at this step; the glyph cell over P.y at `time` (cell indices and the position in it).
constexpr float kColumnWidth = 0.012f;
float columnSpeed(float xc);
float columnHash(float xc, float step);  // at most data x 0.35 for a column that shows
bool columnActive(float xc, float step, float data);
struct Cell {
    float x = 0, y = 0;    // the cell (column index, cell index down the column) its hashes see
    float lpX = 0, lpY = 0;  // position inside the cell, 0..1, y up
};
Cell glyphCell(float px, float py, float time);
float litHash(const Cell& c, float time, float rate);    // at least 0.25 for a lit cell
float digitHash(const Cell& c, float time, float rate);  // x 16: the digit
bool cellLit(const Cell& c, float time, float rate);
int cellDigit(const Cell& c, float time, float rate);

// The plug-in's `time` for `seconds` of its clock (host time in the host clock mode, seconds since the
// instance was made in the real-time mode).
enum class Clock { Host, Realtime };
float clockTime(Clock mode, double seconds);

}  // namespace fxshow::dadiri
