// Locations of the material uniforms (names beginning with m) in one debris program, looked up once after
// linking; set() hands a preset's values to the program in use. Uniforms a program does not use are -1.
#pragma once

#include "pipeline/debris/MaterialPresets.h"
#include "pipeline/groundwork/PassProgram.h"

namespace debris {

class MaterialUniforms {
public:
    void resolve(const pipeline::PassProgram& program) { resolve(program.id()); }
    void resolve(GLuint program);
    // `collide` scales mCollide; `ground` is mFloor.
    void set(const MaterialPreset& p, float collide, float ground) const;

private:
    GLint mG = -1, mTau = -1, mInherit = -1, mPop = -1, mSpin = -1, mFlutA = -1, mFlutW = -1, mStretch = -1,
          mExpand = -1, mTwinkle = -1, mAdditive = -1, mLife = -1, mSizeMin = -1, mSizeMax = -1, mSpawn = -1,
          mDrip = -1, mQuant = -1, mTurb = -1, mShape = -1, mSizeBy = -1, mRest = -1, mFric = -1, mCollide = -1,
          mFloor = -1;
};

}  // namespace debris
