/*
 * Builds, once, the record that the smoke run compares a loaded plug-in against: a four-character
 * id, a name, the effect plug-in type, API version 2.1, plug-in version 1.0 and a table of
 * twenty-three parameters. The record is a function-local static, so it is made on the first call
 * and every caller shares that one object.
 */
#include "tools/smoke/ExpectedPlugin.h"

#include "kit/FFGLTypes.h"

namespace smoke {

namespace {
// Short aliases for the two parameter types the table uses, so each row fits on one line.
constexpr uint32_t kRange = kit::kParamTypeStandard;
constexpr uint32_t kOption = kit::kParamTypeOption;
}  // namespace

// Option rows carry 0 for default, minimum and maximum and their label count last. Range rows
// carry default, minimum and maximum with 0 labels. checkParams compares row i with the plug-in's
// parameter i, so the order here must match the plug-in's own order.
const ExpectedPlugin& expectedZizEdovov() {
    static const ExpectedPlugin plugin{
        "VUVA", "Viz Dadiri", kit::kPluginTypeEffect, 2, 1, 1, 0,
        {
            // The effect's own parameters first, then the framework's standard block.
            {"Palette", kOption, 0.0f, 0.0f, 0.0f, 5},
            {"Background", kOption, 0.0f, 0.0f, 0.0f, 3},
            {"Amount", kRange, 0.5f, 0.0f, 1.0f, 0},
            {"Rate", kRange, 1.0f, 0.0f, 4.0f, 0},
            {"Split", kRange, 0.5f, 0.0f, 1.0f, 0},
            {"Smear", kRange, 0.5f, 0.0f, 1.0f, 0},
            {"Data", kRange, 0.6f, 0.0f, 1.0f, 0},
            {"Scanlines", kRange, 0.4f, 0.0f, 1.0f, 0},
            {"Motion_Mode", kOption, 0.0f, 0.0f, 0.0f, 2},
            {"Motion", kRange, 1.0f, 0.0f, 1.0f, 0},
            {"Motion_Sens", kRange, 0.6f, 0.0f, 1.0f, 0},
            {"Motion_Decay", kRange, 0.92f, 0.0f, 0.99f, 0},
            {"Studio_3D", kRange, 0.0f, 0.0f, 1.0f, 0},
            {"Debris", kRange, 0.35f, 0.0f, 1.0f, 0},
            {"Collide", kRange, 1.0f, 0.0f, 1.0f, 0},
            {"Ground", kRange, 1.0f, 0.0f, 1.0f, 0},
            {"Material", kOption, 0.0f, 0.0f, 0.0f, 12},
            {"Edge_Smooth", kRange, 0.8f, 0.0f, 1.0f, 0},
            {"Inertia", kRange, 1.0f, 0.0f, 2.0f, 0},
            {"Scope", kOption, 0.0f, 0.0f, 0.0f, 2},        // "Full Frame" for this effect
            {"Mask_Source", kOption, 0.0f, 0.0f, 0.0f, 2},  // "Alpha"
            {"Luma_Key", kRange, 0.12f, 0.0f, 1.0f, 0},
            {"Render_Scale", kOption, 0.0f, 0.0f, 0.0f, 4},
        }};
    return plugin;
}

}  // namespace smoke
