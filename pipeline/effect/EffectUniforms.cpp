/*
 * Fills the effect uniform table from a linked program: the fixed names first, then one row per
 * parameter and per declared uniform, in input order.
 */
#include "pipeline/effect/EffectUniforms.h"

namespace pipeline {

void EffectUniforms::resolve(const kit::ShaderProgram& program, const std::vector<kit::Param>& params,
                             const std::vector<std::string>& declared) {
    UniformTable::resolve(program);
    const bool ready = program.ready();
    params_.clear();
    // With an unready program every row is -1, but the row count still matches the parameter list.
    for (const kit::Param& p : params) params_.push_back(ready ? program.location(p.name().c_str()) : -1);
    declared_.clear();
    for (const std::string& name : declared) declared_.push_back(ready ? program.location(name.c_str()) : -1);
}

void EffectUniforms::forget() {
    UniformTable::forget();
    // forget() keeps the row counts and only resets locations.
    for (GLint& at : params_) at = -1;
    for (GLint& at : declared_) at = -1;
}

}  // namespace pipeline
