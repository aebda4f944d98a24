#include "kit/UniformTable.h"

#include <stdexcept>

namespace kit {

Uniform::Uniform(UniformTable& table, const char* name, GLint unit) : name_(name) { table.add(this, unit); }

void UniformTable::add(Uniform* entry, GLint unit) {
    // A table larger than this is a mistake in the code, found by the first test that builds it.
    if (count_ == kMaxEntries) throw std::length_error("kit::UniformTable: too many entries");
    entries_[static_cast<size_t>(count_)] = entry;
    units_[static_cast<size_t>(count_)] = unit;
    ++count_;
}

void UniformTable::resolve(GLuint program) {
    for (int i = 0; i < count_; ++i) {
        Uniform& u = *entries_[static_cast<size_t>(i)];
        u.location_ = program ? glGetUniformLocation(program, u.name_) : -1;
        if (u.location_ >= 0 && units_[static_cast<size_t>(i)] >= 0)
            glProgramUniform1i(program, u.location_, units_[static_cast<size_t>(i)]);
    }
}

void UniformTable::forget() {
    for (int i = 0; i < count_; ++i) entries_[static_cast<size_t>(i)]->location_ = -1;
}

}  // namespace kit
