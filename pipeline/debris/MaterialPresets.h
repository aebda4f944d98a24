// The ten debris materials and the rule that picks one from the Material option. The simulation and the
// composite receive a preset's fields as uniforms of the same names.
#pragma once

#include <cstdint>

namespace debris {

// Fields in uniform order. Sizes are half-extents in picture heights; speeds in uv per second.
struct MaterialPreset {
    float mG;         // gravity, uv/s^2 (negative rises); 0 <= mG < 0.5 means a floating material
    float mTau;       // drag time constant in seconds for a piece of middle size
    float mInherit;   // share of the body velocity a new piece takes on
    float mPop;       // outward and depth kick at birth
    float mSpin;      // spin and tilt-speed scale at birth
    float mFlutA;     // sideways sway amplitude
    float mFlutW;     // sway angular frequency, rad/s; above 0 it also wobbles angle and tilt
    float mStretch;   // stretch along the travel per unit of speed
    float mExpand;    // growth over the life
    float mTwinkle;   // twinkle depth of the glint and spark shapes
    float mAdditive;  // self-lit share of the puff shape
    float mLife;      // seconds, for a life scale of 1
    float mSizeMin;
    float mSizeMax;
    float mSpawn;    // spawn chance factor
    float mDrip;     // above 0: still bodies drip from their underside
    float mQuant;    // above 0.5: pieces snap to a grid of their own size
    float mTurb;     // velocity turbulence
    int32_t mShape;  // outline 0..8
    float mSizeBy;   // violent moves: towards mSizeMax when >= 0, towards mSizeMin when negative
    float mRest;     // restitution of bounces
    float mFric;     // friction
    float mCollide;  // collision strength; 0 never collides
};

constexpr int kPresetCount = 10;
constexpr int kPresetDigital = 9;

// Preset n, 0..9 ("Fragment" .. "Digital"); other numbers are clamped into that range.
const MaterialPreset& materialPreset(int n);

// Material option value rounded, halves away from zero; 0 for a value that is not a finite number.
int materialOption(float material);

// Preset number for the Material option, or -1 for none: "None" (0), or Debris at or below 0.001.
// Labels 2..11 are presets 0..9; "Auto" (1) and any other non-zero value below 2 take the effect's
// automatic material. The result is clamped to 0..9.
int selectPreset(float material, float debris, int autoMaterial);

}  // namespace debris
