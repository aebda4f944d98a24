#include "pipeline/groundwork/PassProgram.h"

#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

extern const char* const kPassVertex;

bool PassProgram::compile(const char* fragmentSource, kit::UniformTable& uniforms) {
    if (!compile(fragmentSource)) return false;
    uniforms.resolve(program_);
    return true;
}

bool PassProgram::compile(const char* fragmentSource) {
    if (!program_.compile(kPassVertex, fragmentSource)) return false;
    countGLCreation();
    return true;
}

}  // namespace pipeline
