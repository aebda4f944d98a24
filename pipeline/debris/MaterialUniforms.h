// The material uniforms (names beginning with m) of a debris program, as a table every debris program's own
// table extends: set() hands a preset's values to the program in use. Uniforms a program does not use stay
// -1 and are not sent.
#pragma once

#include "kit/UniformTable.h"
#include "pipeline/debris/MaterialPresets.h"

namespace debris {

struct MaterialUniforms : kit::UniformTable {
    kit::Uniform mG{*this, "mG"}, mTau{*this, "mTau"}, mInherit{*this, "mInherit"}, mPop{*this, "mPop"},
        mSpin{*this, "mSpin"}, mFlutA{*this, "mFlutA"}, mFlutW{*this, "mFlutW"}, mStretch{*this, "mStretch"},
        mExpand{*this, "mExpand"}, mTwinkle{*this, "mTwinkle"}, mAdditive{*this, "mAdditive"}, mLife{*this, "mLife"},
        mSizeMin{*this, "mSizeMin"}, mSizeMax{*this, "mSizeMax"}, mSpawn{*this, "mSpawn"}, mDrip{*this, "mDrip"},
        mQuant{*this, "mQuant"}, mTurb{*this, "mTurb"}, mShape{*this, "mShape"}, mSizeBy{*this, "mSizeBy"},
        mRest{*this, "mRest"}, mFric{*this, "mFric"}, mCollide{*this, "mCollide"}, mFloor{*this, "mFloor"};

    // `collide` scales mCollide; `ground` is mFloor.
    void set(const MaterialPreset& p, float collide, float ground) const;
};

}  // namespace debris
