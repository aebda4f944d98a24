#include "pipeline/debris/MaterialUniforms.h"

namespace debris {

void MaterialUniforms::resolve(GLuint id) {
    auto location = [id](const char* name) { return glGetUniformLocation(id, name); };
    mG = location("mG");
    mTau = location("mTau");
    mInherit = location("mInherit");
    mPop = location("mPop");
    mSpin = location("mSpin");
    mFlutA = location("mFlutA");
    mFlutW = location("mFlutW");
    mStretch = location("mStretch");
    mExpand = location("mExpand");
    mTwinkle = location("mTwinkle");
    mAdditive = location("mAdditive");
    mLife = location("mLife");
    mSizeMin = location("mSizeMin");
    mSizeMax = location("mSizeMax");
    mSpawn = location("mSpawn");
    mDrip = location("mDrip");
    mQuant = location("mQuant");
    mTurb = location("mTurb");
    mShape = location("mShape");
    mSizeBy = location("mSizeBy");
    mRest = location("mRest");
    mFric = location("mFric");
    mCollide = location("mCollide");
    mFloor = location("mFloor");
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
    glUniform1i(mShape, p.mShape);
    glUniform1f(mSizeBy, p.mSizeBy);
    glUniform1f(mRest, p.mRest);
    glUniform1f(mFric, p.mFric);
    glUniform1f(mCollide, p.mCollide * collide);
    glUniform1f(mFloor, ground);
}

}  // namespace debris
