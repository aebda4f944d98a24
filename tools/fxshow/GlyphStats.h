// The data glyphs as the glyph probe draws them: white glyphs on black (Mono, a black input, Rate 0 and
// every other glitch off), so only the columns' scroll moves the picture. Each column's displacement from
// one picture to the next is measured on its glyph edges, to a fraction of a pixel (the edges' positions
// within their pixels spread evenly, so the mean of their whole-pixel moves is the move), and set against
// the column's own speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace fxshow {

struct GlyphFigures {
    size_t pictures = 0;
    size_t columns = 0;       // columns with glyphs to measure
    size_t moves = 0;         // column displacements measured
    size_t lost = 0;          // displacements without enough matching edges
    double maxError = 0;      // pixels at the probe's height: largest |measured - expected| displacement
    double maxPathError = 0;  // pixels: largest distance of a column from its path (a line at its speed)
    double meanEdges = 0;     // matched edges per measured displacement
};

class GlyphWindow {
public:
    // One picture (RGBA32F, rows from the bottom) and the seconds of the clock it was drawn at (the host
    // time the probe was sent). `speed(xc)` gives a column's speed in picture heights per second.
    void add(const std::vector<float>& rgba, size_t width, size_t height, double seconds,
             const std::function<double(int)>& speed);
    GlyphFigures figures() const;

private:
    struct Column {
        std::vector<size_t> xs;         // pixel columns through the middle of the glyphs' five stroke columns
        double speed = 0;               // picture heights per second
        std::vector<uint8_t> previous;  // the last picture's lit pixels, xs.size() runs of height
        double position = 0;            // measured displacement since the first picture, pixels down
        std::vector<double> offPath;    // measured minus expected position, per picture
        bool seen = false;              // had lit pixels
    };
    void setUp(size_t width, size_t height, const std::function<double(int)>& speed);

    std::vector<Column> columns_;
    size_t width_ = 0, height_ = 0;
    double firstSeconds_ = 0, lastSeconds_ = 0;
    GlyphFigures f_;
    double edgesMatched_ = 0;
};

}  // namespace fxshow
