/*
 * Holds one hand-written sentence per plug-in parameter and looks it up by the exact name the
 * plug-in reports. The Reference writer checks this table against the plug-in's parameter list in
 * both directions. It fails when a parameter has no entry here or an entry names no parameter, so
 * each added, renamed or removed parameter needs a matching line here. The page's row order comes
 * from the plug-in, not from this table.
 */
#include "tools/fxparams/Meanings.h"

namespace fxparams {

const std::vector<Meaning>& meanings() {
    // Built once, on the first call, as a function-local static, and handed out by reference;
    // entries point at string literals, so the name and text pointers stay valid for the whole
    // program. Names must match the plug-in's spelling exactly, underscores included, since hosts
    // only display them with spaces.
    static const std::vector<Meaning> table = {
        // The effect's own parameters (effects/dadiri).
        {"Palette", "the colour scheme: every pixel of the subject is posterised into the palette's dark, mid, "
                    "light or highlight tone by its luma; the palette also gives the solid background and the "
                    "glyph colour"},
        {"Background", "what shows off the subject: nothing (alpha 0), the palette's background colour, or the "
                       "input picture itself, unglitched and made opaque"},
        {"Amount", "how many horizontal slices shift sideways and how far, and how many of the 14 × 9 blocks "
                   "jump; 0 moves nothing"},
        {"Rate", "speed of the glitch: the pattern is re-drawn 8 times a second at 1; at 0 it freezes (the data "
                 "columns still fall)"},
        {"Split", "width of the red and blue fringes at the subject's edges; 0 gives none"},
        {"Smear", "share of pixel rows smeared sideways like a pixel sort"},
        {"Data", "share of columns of falling hexadecimal glyphs over the subject; 0 draws none"},
        {"Scanlines", "darkening of every other pixel row, up to 15 % at 1"},
        // The framework's parameters (ZIRora).
        {"Motion_Mode", "with \"Motion\", the effect shows only where the picture moves; elsewhere the input "
                        "shows through"},
        {"Motion", "strength of that motion reveal: 1 hides the effect wherever nothing moves, 0 shows it "
                   "everywhere"},
        {"Motion_Sens", "how small a movement counts as movement"},
        {"Motion_Decay", "how long the trail of a movement lingers (per 1/60 s)"},
        {"Studio_3D", "turns the flat result into a lit 3D relief with a rim and a drop shadow; 0 leaves it flat"},
        {"Debris", "how many pieces break off the moving subject (with a Material other than None)"},
        {"Collide", "how strongly the pieces bounce off the body; 0 switches off body, floor and wall collisions"},
        {"Ground", "above 0.5 the pieces land on a floor; below, they fall out of the picture"},
        {"Material", "the debris look and behaviour; None means no debris, Auto is \"Digital\" for this effect"},
        {"Edge_Smooth", "steadies a keyed subject's flickering edge alpha over time (with Scope \"Person\"); 0 "
                        "switches it off"},
        {"Inertia", "the effect rides the moving body with spring-like lag and overshoot; 0 keeps it fixed on the "
                    "picture"},
        {"Scope", "where the effect acts: the whole frame, or only the subject that Mask_Source keys"},
        {"Mask_Source", "how the subject is found with Scope \"Person\": the input's alpha, or its brightness "
                        "above Luma_Key"},
        {"Luma_Key", "brightness threshold of the luma key (a soft step of ±0.04 around it)"},
        {"Render_Scale", "resolution the effect is drawn at before it is stretched to the output; Auto draws "
                         "outputs above about 9.8 million pixels at about 8.3 million"},
    };
    return table;
}

// Scans the table in order with an exact, case-sensitive comparison and returns the first match,
// so a duplicated name would only ever yield its first text; null means no entry, which the
// Reference writer reports as an error before any text is used.
const char* meaningOf(const std::string& name) {
    for (const Meaning& m : meanings()) {
        if (name == m.name) return m.text;
    }
    return nullptr;
}

}  // namespace fxparams
