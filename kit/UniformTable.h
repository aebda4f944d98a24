// A program's uniforms in one table: a struct derived from UniformTable whose members are its entries, each
// naming its uniform once. resolve() looks every name up after linking and points every sampler at its unit
// once; an entry whose program does not use the name keeps -1 and its setters send nothing.
//
//     struct CopyUniforms : kit::UniformTable {
//         kit::Sampler src{*this, "src", 0};
//         kit::Uniform gain{*this, "gain"};
//     };
//
// The entries register with their table as they are constructed, so a table is neither copied nor moved.
// No GL call before resolve().
#pragma once

#include <array>

#include "kit/GL.h"
#include "kit/Shader.h"

namespace kit {

class UniformTable;

class Uniform {
public:
    Uniform(UniformTable& table, const char* name) : Uniform(table, name, -1) {}
    Uniform(const Uniform&) = delete;
    Uniform& operator=(const Uniform&) = delete;

    const char* name() const { return name_; }
    GLint location() const { return location_; }
    bool used() const { return location_ >= 0; }

    // On the program in use.
    void set(float v) const {
        if (used()) glUniform1f(location_, v);
    }
    void set(float a, float b) const {
        if (used()) glUniform2f(location_, a, b);
    }
    void set(float a, float b, float c) const {
        if (used()) glUniform3f(location_, a, b, c);
    }
    void set(float a, float b, float c, float d) const {
        if (used()) glUniform4f(location_, a, b, c, d);
    }
    void setInt(int v) const {
        if (used()) glUniform1i(location_, v);
    }
    void setInt(int a, int b) const {
        if (used()) glUniform2i(location_, a, b);
    }
    void setUint(unsigned v) const {
        if (used()) glUniform1ui(location_, v);
    }

protected:
    Uniform(UniformTable& table, const char* name, GLint unit);

private:
    friend class UniformTable;
    const char* name_;
    GLint location_ = -1;
};

// A sampler and the texture unit it reads, fixed for the program's life.
class Sampler : public Uniform {
public:
    Sampler(UniformTable& table, const char* name, GLuint unit)
        : Uniform(table, name, static_cast<GLint>(unit)), unit_(unit) {}
    GLuint unit() const { return unit_; }

private:
    GLuint unit_;
};

class UniformTable {
public:
    UniformTable() = default;
    UniformTable(const UniformTable&) = delete;
    UniformTable& operator=(const UniformTable&) = delete;

    // Every entry's location in `program` (all -1 when it is not ready); every sampler it uses set to its unit,
    // by program name (no program is used for it).
    void resolve(const ShaderProgram& program) { resolve(program.id()); }
    void resolve(GLuint program);
    // Every location back to -1, as before resolve().
    void forget();

private:
    friend class Uniform;
    void add(Uniform* entry, GLint unit);

    static constexpr int kMaxEntries = 48;
    std::array<Uniform*, kMaxEntries> entries_{};
    std::array<GLint, kMaxEntries> units_{};  // -1: not a sampler
    int count_ = 0;
};

}  // namespace kit
