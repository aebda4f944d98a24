#include "tools/fxshow/GlyphStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fxshow {

namespace {

constexpr double kColumnWidth = 0.012;  // P units (picture heights)
constexpr int kSearch = 32;             // pixels either side of the expected move
constexpr size_t kMinEdges = 6;

// Whole-pixel shift m that best maps the previous picture onto this one (content moved down by m), over
// every run of the column; of equally good shifts (a column's cells repeat their rows) the one nearest the
// expected move.
int bestShift(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t runs, size_t h, int around) {
    int best = around;
    double bestScore = -1;
    for (int m = around - kSearch; m <= around + kSearch; ++m) {
        size_t same = 0, all = 0;
        for (size_t r = 0; r < runs; ++r) {
            const uint8_t* pa = &a[r * h];
            const uint8_t* pb = &b[r * h];
            for (size_t y = 0; y < h; ++y) {
                const long from = static_cast<long>(y) + m;
                if (from < 0 || from >= static_cast<long>(h)) continue;
                ++all;
                same += pb[y] == pa[from] ? 1 : 0;
            }
        }
        const double score = (all ? static_cast<double>(same) / static_cast<double>(all) : 0.0) - 1e-6 * std::abs(m - around);
        if (score > bestScore) {
            bestScore = score;
            best = m;
        }
    }
    return best;
}

// The mean whole-pixel move of the edges between the two pictures, given the best whole shift m: each edge
// of this picture matched with the previous picture's edge of the same sense m - 1, m or m + 1 pixels up.
bool edgeMove(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t runs, size_t h, int m,
              double& moved, size_t& edges) {
    double sum = 0;
    edges = 0;
    for (size_t r = 0; r < runs; ++r) {
        const uint8_t* pa = &a[r * h];
        const uint8_t* pb = &b[r * h];
        for (size_t y = 0; y + 1 < h; ++y) {
            if (pb[y] == pb[y + 1]) continue;
            const long edge = static_cast<long>(y) + 1;  // the boundary below pixel y + 1
            for (int j : {0, -1, 1}) {
                const long e = edge + m + j;
                if (e < 1 || e >= static_cast<long>(h)) continue;
                if (pa[e - 1] != pa[e] && pa[e] == pb[y + 1]) {
                    sum += static_cast<double>(e - edge);
                    ++edges;
                    break;
                }
            }
        }
    }
    if (edges < kMinEdges) return false;
    moved = sum / static_cast<double>(edges);
    return true;
}

}  // namespace

void GlyphWindow::setUp(size_t width, size_t height, const std::function<double(int)>& speed) {
    width_ = width;
    height_ = height;
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    for (int xc = 0; (xc + 1) * kColumnWidth <= aspect; ++xc) {
        Column c;
        c.speed = speed(xc);
        for (int gx = 0; gx < 5; ++gx) {
            // The pixel whose centre lies nearest the middle of stroke column gx of the 6-column glyph cell;
            // kept only when that centre is well inside the stroke column.
            const double x = (xc + (gx + 0.5) / 6.0) * kColumnWidth / aspect * static_cast<double>(width);
            const size_t px = static_cast<size_t>(std::floor(x));
            const double lp = ((px + 0.5) / static_cast<double>(width) * aspect) / kColumnWidth - xc;
            if (px < width && lp > (gx + 0.1) / 6.0 && lp < (gx + 0.9) / 6.0) c.xs.push_back(px);
        }
        if (!c.xs.empty()) columns_.push_back(c);
    }
}

void GlyphWindow::add(const std::vector<float>& rgba, size_t width, size_t height, double seconds,
                      const std::function<double(int)>& speed) {
    if (columns_.empty()) setUp(width, height, speed);
    if (width != width_ || height != height_ || rgba.size() < width * height * 4) return;
    const bool first = f_.pictures == 0;
    if (first) firstSeconds_ = seconds;
    const double dt = seconds - lastSeconds_;
    lastSeconds_ = seconds;
    ++f_.pictures;
    std::vector<uint8_t> lit;
    for (Column& c : columns_) {
        lit.assign(c.xs.size() * height, 0);
        size_t count = 0;
        for (size_t r = 0; r < c.xs.size(); ++r)
            for (size_t y = 0; y < height; ++y) {
                const uint8_t v = rgba[(y * width + c.xs[r]) * 4] >= 0.5f ? 1 : 0;
                lit[r * height + y] = v;
                count += v;
            }
        if (count > 0) c.seen = true;
        if (!first && count > 0 && !c.previous.empty()) {
            const double expected = c.speed * dt * static_cast<double>(height);
            const int m = bestShift(c.previous, lit, c.xs.size(), height, static_cast<int>(std::lround(expected)));
            double moved = 0;
            size_t edges = 0;
            if (edgeMove(c.previous, lit, c.xs.size(), height, m, moved, edges)) {
                ++f_.moves;
                edgesMatched_ += static_cast<double>(edges);
                f_.maxError = std::max(f_.maxError, std::fabs(moved - expected));
                c.position += moved;
            } else {
                ++f_.lost;
                c.position += expected;
            }
        }
        if (count > 0) {
            if (first || !c.previous.empty())
                c.offPath.push_back(c.position - c.speed * (seconds - firstSeconds_) * static_cast<double>(height));
            c.previous = lit;
        } else {
            c.previous.clear();
        }
    }
}

GlyphFigures GlyphWindow::figures() const {
    GlyphFigures f = f_;
    f.columns = 0;
    for (const Column& c : columns_) {
        if (!c.seen) continue;
        ++f.columns;
        if (c.offPath.size() < 2) continue;
        double mean = 0;
        for (double v : c.offPath) mean += v;
        mean /= static_cast<double>(c.offPath.size());
        for (double v : c.offPath) f.maxPathError = std::max(f.maxPathError, std::fabs(v - mean));
    }
    f.meanEdges = f.moves ? edgesMatched_ / static_cast<double>(f.moves) : 0.0;
    return f;
}

}  // namespace fxshow
