// The glyph window: the data glyph columns' scroll at every probe age, at 2160 rows' scale.
#include "tools/fxshow/Show.h"

#include <cstdio>
#include <functional>

#include "tools/fxshow/DadiriModel.h"
#include "tools/fxshow/GlyphStats.h"
#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

namespace {

// The path check allows this much; the step check allows twice it.
constexpr double kMaxGlyphError = 0.25;  // pixels at 2160 rows

}  // namespace

void Show::glyphWindow() {
    // The columns scroll; nothing else moves.
    monoSettings([&](const char* n, float v) { setParam(glyph_, n, v); }, 0.0f, 0.0f, 1.0f);
    // The model's expected scroll speed for a column at x position xc, used to judge each column's
    // move.
    const auto speed = [](int xc) { return static_cast<double>(dadiri::columnSpeed(static_cast<float>(xc))); };
    // Converts errors to 2160-row pixels. For a 1080-row picture the scale is 2, so 0.1 px becomes
    // 0.2 px.
    const double scale = 2160.0 / glyph_.h;
    GlyphFigures young;
    for (const Age& age : ages()) {
        GlyphWindow w;
        // At a wrap age the frames are centred on the wrap. With 9 frames, the first is 4/240 s
        // before it.
        const double first = age.wrap ? age.seconds - 0.5 * (o_.glyphFrames - 1) / kProbeFps : age.seconds;
        // Frame -1 is drawn but not read, so the first measured picture does not follow the jump
        // to this age.
        for (int f = -1; f < o_.glyphFrames; ++f) {
            const double at = first + f / kProbeFps;
            if (!frame(glyph_, *black_, at, 120.0f) || f < 0) continue;
            readProbe(glyph_);
            w.add(pixels_, glyph_.w, glyph_.h, at, speed);
        }
        const GlyphFigures g = w.figures();
        if (age.name == "young") young = g;
        char line[320];
        std::snprintf(line, sizeof line,
                      "t %6.0f s glyphs %s (%.0f s) %ux%u: %zu columns, %zu moves (%zu lost, %.0f edges each), "
                      "error %.3f px, off path %.3f px (at 2160 rows: %.3f, %.3f)",
                      figures_.showSeconds, age.name.c_str(), first, glyph_.w, glyph_.h, g.columns, g.moves, g.lost,
                      g.meanEdges, g.maxError, g.maxPathError, g.maxError * scale, g.maxPathError * scale);
        if (o_.verbose) std::printf("  window %s\n", line);
        // Needs at least 3 columns and half the possible moves. E.g. 3 columns over 9 frames (8
        // steps) need 12 moves.
        wear(g.columns >= 3 && g.moves >= g.columns * static_cast<size_t>(o_.glyphFrames - 1) / 2,
             "too few glyph columns measured", line);
        wear(g.lost == 0, "a glyph column jumped", line);
        wear(g.maxPathError * scale <= kMaxGlyphError, "a glyph column left its path", line);
        wear(g.maxError * scale <= 2.0 * kMaxGlyphError, "a glyph column's step is off", line);
    }
}

}  // namespace fxshow
