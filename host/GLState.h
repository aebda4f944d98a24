// A snapshot of the GL state a host relies on around plug-in calls, with equality and a readable
// difference: the bindings a host expects back (no program, unit 0, no texture left on a unit, no buffers or
// vertex array, its framebuffers), and every switch and value of the fixed stages a plug-in's draws go
// through. Needs a current context; capturing changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct GLState {
    static constexpr int kUnits = 16;
    static constexpr int kDrawBuffers = 8;  // every GL 4.1 context has at least eight
    static constexpr int kClipDistances = 8;  // as many as every GL 4.1 context has

    int32_t program = 0;
    int32_t activeTexture = 0;  // GL_TEXTURE0 + unit
    std::array<int32_t, kUnits> texture2D{};
    std::array<int32_t, kUnits> sampler{};
    int32_t arrayBuffer = 0;
    int32_t elementBuffer = 0;
    int32_t vertexArray = 0;
    int32_t pixelPackBuffer = 0;
    int32_t pixelUnpackBuffer = 0;
    int32_t drawFramebuffer = 0;
    int32_t readFramebuffer = 0;
    int32_t drawBuffer0 = 0;  // of the bound draw framebuffer
    int32_t readBuffer = 0;   // of the bound read framebuffer
    int32_t renderbuffer = 0;
    std::array<int32_t, 4> viewport{};
    std::array<bool, kDrawBuffers> blend{};  // per draw buffer
    int32_t blendSrcRGB = 0, blendDstRGB = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    int32_t blendEquationRGB = 0, blendEquationAlpha = 0;
    std::array<float, 4> blendColor{};
    bool depthTest = false;
    bool depthMask = false;
    int32_t depthFunc = 0;
    bool stencilTest = false;
    bool scissorTest = false;
    std::array<int32_t, 4> scissorBox{};
    bool cullFace = false;
    int32_t cullFaceMode = 0;
    int32_t frontFace = 0;
    std::array<std::array<bool, 4>, kDrawBuffers> colorMask{};  // per draw buffer
    bool colorLogicOp = false;
    std::array<float, 4> clearColor{};
    bool framebufferSRGB = false;
    bool programPointSize = false;
    bool rasterizerDiscard = false;
    std::array<int32_t, 2> polygonMode{};  // front, back (one mode in a core context)
    std::array<bool, kClipDistances> clipDistance{};
    int32_t transformFeedback = 0;
    int32_t packAlignment = 0;
    int32_t unpackAlignment = 0;
    int32_t unpackRowLength = 0, unpackSkipRows = 0, unpackSkipPixels = 0;

    // Reads every field from the current context and restores the active texture unit it walks.
    static GLState capture();

    // Every field as (name, printed value), in a fixed order; equality and difference use it.
    std::vector<std::pair<std::string, std::string>> fields() const;
    // One line per field that differs: "name: <this> -> <other>"; empty when equal.
    std::string difference(const GLState& after) const;
    std::string describe() const;

    bool operator==(const GLState& other) const { return fields() == other.fields(); }
    bool operator!=(const GLState& other) const { return !(*this == other); }
};

// Test frameworks print values through this (found by argument-dependent lookup).
inline void PrintTo(const GLState& s, std::ostream* os) { *os << "\n" << s.describe(); }

}  // namespace host
