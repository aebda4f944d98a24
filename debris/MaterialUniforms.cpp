/*
 * Caches the locations of the material uniforms for one shader program and uploads a
 * MaterialPreset to them. resolve() has to run again after each compile, because locations belong
 * to a program. set() writes through glUniform, which acts on the program in use, so the caller
 * binds that program first, as the debris passes do.
 */
#include "debris/MaterialUniforms.h"

namespace debris {

void MaterialUniforms::resolve(const pipeline::PassProgram& program) {
    mG = program.location("mG");
    mTau = program.location("mTau");
    mInherit = program.location("mInherit");
    mPop = program.location("mPop");
    mSpin = program.location("mSpin");
    mFlutA = program.location("mFlutA");
    mFlutW = program.location("mFlutW");
    mStretch = program.location("mStretch");
    mExpand = program.location("mExpand");
    mTwinkle = program.location("mTwinkle");
    mAdditive = program.location("mAdditive");
    mLife = program.location("mLife");
    mSizeMin = program.location("mSizeMin");
    mSizeMax = program.location("mSizeMax");
    mSpawn = program.location("mSpawn");
    mDrip = program.location("mDrip");
    mQuant = program.location("mQuant");
    mTurb = program.location("mTurb");
    mShape = program.location("mShape");
    mSizeBy = program.location("mSizeBy");
    mRest = program.location("mRest");
    mFric = program.location("mFric");
    mCollide = program.location("mCollide");
    mFloor = program.location("mFloor");
}

void MaterialUniforms::set(const MaterialPreset& p, float collide, float ground) const {
    glUniform1f(mG, p.mG);
    glUniform1f(mTau, p.mTau);
    glUniform1f(mInherit, p.mInherit);
    glUniform1f(mPop, p.mPop);
    glUniform1f(mSpin, p.mSpin);
    glUniform1f(mFlutA, p.mFlutA);
    glUniform1f(mFlutW, p.mFlutW);
    glUniform1f(mStretch, p.mStretch);
    glUniform1f(mExpand, p.mExpand);
    glUniform1f(mTwinkle, p.mTwinkle);
    glUniform1f(mAdditive, p.mAdditive);
    glUniform1f(mLife, p.mLife);
    glUniform1f(mSizeMin, p.mSizeMin);
    glUniform1f(mSizeMax, p.mSizeMax);
    glUniform1f(mSpawn, p.mSpawn);
    glUniform1f(mDrip, p.mDrip);
    glUniform1f(mQuant, p.mQuant);
    glUniform1f(mTurb, p.mTurb);
    // mShape is sent as an int, so the shader must declare it int; every other field goes as a
    // float.
    glUniform1i(mShape, p.mShape);
    glUniform1f(mSizeBy, p.mSizeBy);
    glUniform1f(mRest, p.mRest);
    glUniform1f(mFric, p.mFric);
    // The preset's collision strength is scaled by the caller's collide, so 0.8 times 0.5 gives
    // 0.4; mFloor takes ground alone, and no preset field feeds it.
    glUniform1f(mCollide, p.mCollide * collide);
    glUniform1f(mFloor, ground);
}

}  // namespace debris
