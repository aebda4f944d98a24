/*
 * Hands every field of a material preset to the debris program in use through the uniform table,
 * one call per uniform, with the collision strength scaled by the caller and mFloor taken from it.
 */
#include "pipeline/debris/MaterialUniforms.h"

namespace debris {

void MaterialUniforms::set(const MaterialPreset& p, float collide, float ground) const {
    mG.set(p.mG);
    mTau.set(p.mTau);
    mInherit.set(p.mInherit);
    mPop.set(p.mPop);
    mSpin.set(p.mSpin);
    mFlutA.set(p.mFlutA);
    mFlutW.set(p.mFlutW);
    mStretch.set(p.mStretch);
    mExpand.set(p.mExpand);
    mTwinkle.set(p.mTwinkle);
    mAdditive.set(p.mAdditive);
    mLife.set(p.mLife);
    mSizeMin.set(p.mSizeMin);
    mSizeMax.set(p.mSizeMax);
    mSpawn.set(p.mSpawn);
    mDrip.set(p.mDrip);
    mQuant.set(p.mQuant);
    mTurb.set(p.mTurb);
    mShape.setInt(p.mShape);
    mSizeBy.set(p.mSizeBy);
    mRest.set(p.mRest);
    mFric.set(p.mFric);
    // A collide of 0 turns collisions off whatever the preset holds; e.g. a preset value of 1.0
    // with collide 0.5 sends 0.5.
    mCollide.set(p.mCollide * collide);
    mFloor.set(ground);
}

}  // namespace debris
