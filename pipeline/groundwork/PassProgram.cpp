/*
 * Compiles a pass with the shared vertex shader, then resolves its uniforms.
 */
#include "pipeline/groundwork/PassProgram.h"

#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

extern const char* const kPassVertex;

bool PassProgram::compile(const char* fragmentSource, kit::UniformTable& uniforms) {
    if (!program_.compile(kPassVertex, fragmentSource)) return false;
    // Counted only after a successful compile.
    countGLCreation();
    uniforms.resolve(program_);
    return true;
}

}  // namespace pipeline
