/*
 * Captures a fixed set of values from the current GL context into a GLState, prints each one as a
 * named string, and compares two snapshots by those strings. capture() has to make one unit active
 * at a time to read each unit's texture and sampler, so it puts back the unit it found once the
 * walk is done. fields() is the single ordered list that describe(), difference() and the header's
 * equality operators all read. A value stored in the struct but left out of fields() therefore
 * never affects comparison. Enum values print by name where enumName lists them and in hex
 * otherwise.
 */
#include "host/GLState.h"

#include <GL/glew.h>

#include <cstdio>

namespace host {

namespace {

// Starts at 0, so a query that writes nothing (an unknown name, for example) yields 0 rather than
// stack contents.
GLint getInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// glIsEnabled answers with a GLboolean, so it is compared with GL_TRUE to get a bool.
bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

// A switch needs distinct case values, so each number gets exactly one name. A value that means
// something else in its own field still prints under the listed name, which is why printBuffer
// checks GL_NONE before calling here.
const char* enumName(GLint v) {
    switch (v) {
        case GL_ZERO: return "GL_ZERO";  // also GL_NONE and GL_FALSE
        case GL_ONE: return "GL_ONE";
        case GL_SRC_COLOR: return "GL_SRC_COLOR";
        case GL_ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
        case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
        case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
        case GL_DST_ALPHA: return "GL_DST_ALPHA";
        case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
        case GL_DST_COLOR: return "GL_DST_COLOR";
        case GL_ONE_MINUS_DST_COLOR: return "GL_ONE_MINUS_DST_COLOR";
        case GL_SRC_ALPHA_SATURATE: return "GL_SRC_ALPHA_SATURATE";
        case GL_CONSTANT_COLOR: return "GL_CONSTANT_COLOR";
        case GL_ONE_MINUS_CONSTANT_COLOR: return "GL_ONE_MINUS_CONSTANT_COLOR";
        case GL_CONSTANT_ALPHA: return "GL_CONSTANT_ALPHA";
        case GL_ONE_MINUS_CONSTANT_ALPHA: return "GL_ONE_MINUS_CONSTANT_ALPHA";
        case GL_FUNC_ADD: return "GL_FUNC_ADD";
        case GL_FUNC_SUBTRACT: return "GL_FUNC_SUBTRACT";
        case GL_FUNC_REVERSE_SUBTRACT: return "GL_FUNC_REVERSE_SUBTRACT";
        case GL_MIN: return "GL_MIN";
        case GL_MAX: return "GL_MAX";
        case GL_NEVER: return "GL_NEVER";
        case GL_LESS: return "GL_LESS";
        case GL_EQUAL: return "GL_EQUAL";
        case GL_LEQUAL: return "GL_LEQUAL";
        case GL_GREATER: return "GL_GREATER";
        case GL_NOTEQUAL: return "GL_NOTEQUAL";
        case GL_GEQUAL: return "GL_GEQUAL";
        case GL_ALWAYS: return "GL_ALWAYS";
        case GL_FRONT: return "GL_FRONT";
        case GL_BACK: return "GL_BACK";
        case GL_FRONT_AND_BACK: return "GL_FRONT_AND_BACK";
        case GL_CW: return "GL_CW";
        case GL_CCW: return "GL_CCW";
        case GL_COLOR_ATTACHMENT0: return "GL_COLOR_ATTACHMENT0";
        case GL_COLOR_ATTACHMENT1: return "GL_COLOR_ATTACHMENT1";
        case GL_BACK_LEFT: return "GL_BACK_LEFT";
        case GL_POINT: return "GL_POINT";
        case GL_LINE: return "GL_LINE";
        case GL_FILL: return "GL_FILL";
        case GL_FRONT_LEFT: return "GL_FRONT_LEFT";
        // Null sends printEnum to its hex fallback.
        default: return nullptr;
    }
}

// Unlisted values print in upper-case hex, for example GL_COLOR_ATTACHMENT2 (0x8CE2) prints as
// "0x8CE2". A negative value goes through unsigned, so -1 prints as "0xFFFFFFFF". 64 bytes hold
// the longest name and any hex form.
std::string printEnum(GLint v) {
    char buf[64];
    const char* n = enumName(v);
    if (n) {
        std::snprintf(buf, sizeof buf, "%s", n);
    } else {
        std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
    }
    return buf;
}

// GL_NONE has the same value as GL_ZERO, so without this check a draw or read buffer set to none
// would print as "GL_ZERO".
std::string printBuffer(GLint v) { return v == GL_NONE ? std::string("GL_NONE") : printEnum(v); }

std::string printInt(int32_t v) { return std::to_string(v); }
// Both choices are short words, so a changed switch shows as "off -> on" in a difference.
std::string printBool(bool v) { return v ? "on" : "off"; }

std::string printFloat(float v) {
    // 32 bytes hold any "%.9g" float, for example "-1.17549435e-38" is 15 characters.
    char buf[32];
    // Nine significant digits print every float so that equal text means equal bits.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Joins the values as "(a, b, ...)", for example a viewport of 0, 0, 640, 480 prints "(0, 0, 640,
// 480)".
template <size_t N>
std::string printInts(const std::array<int32_t, N>& a) {
    std::string s = "(";
    for (size_t i = 0; i < N; ++i) s += (i ? ", " : "") + std::to_string(a[i]);
    return s + ")";
}

template <size_t N>
std::string printFloats(const std::array<float, N>& a) {
    std::string s = "(";
    for (size_t i = 0; i < N; ++i) s += (i ? ", " : "") + printFloat(a[i]);
    return s + ")";
}

// Shows one letter per enabled channel and '-' per disabled one, for example red, green and blue
// on with alpha off prints "RGB-".
std::string printMask(const std::array<bool, 4>& m) {
    std::string s;
    const char* names = "RGBA";
    for (int i = 0; i < 4; ++i) s += m[i] ? names[i] : '-';
    return s;
}

}  // namespace

// Texture and sampler bindings are per active unit, so each unit is made active before its two
// queries. Units at or beyond the context's combined limit are never queried and keep 0.
GLState GLState::capture() {
    GLState s;
    s.program = getInt(GL_CURRENT_PROGRAM);
    s.activeTexture = getInt(GL_ACTIVE_TEXTURE);
    GLint maxUnits = getInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    for (int u = 0; u < kUnits && u < maxUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        s.texture2D[u] = getInt(GL_TEXTURE_BINDING_2D);
        s.sampler[u] = getInt(GL_SAMPLER_BINDING);
    }
    // Without this the last unit walked would stay active, so the context would be changed and a
    // second capture would read a different activeTexture.
    glActiveTexture(static_cast<GLenum>(s.activeTexture));

    s.arrayBuffer = getInt(GL_ARRAY_BUFFER_BINDING);
    s.elementBuffer = getInt(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    s.vertexArray = getInt(GL_VERTEX_ARRAY_BINDING);
    s.pixelPackBuffer = getInt(GL_PIXEL_PACK_BUFFER_BINDING);
    s.pixelUnpackBuffer = getInt(GL_PIXEL_UNPACK_BUFFER_BINDING);
    s.drawFramebuffer = getInt(GL_DRAW_FRAMEBUFFER_BINDING);
    s.readFramebuffer = getInt(GL_READ_FRAMEBUFFER_BINDING);
    // These two values belong to whichever framebuffers are bound, so they change along with the
    // bindings read just above.
    s.drawBuffer0 = getInt(GL_DRAW_BUFFER0);
    s.readBuffer = getInt(GL_READ_BUFFER);
    s.renderbuffer = getInt(GL_RENDERBUFFER_BINDING);
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());

    // Blend enable is read per draw buffer with the indexed query, but the factors and equations
    // below are read un-indexed, so only one set of them is kept.
    for (int b = 0; b < kDrawBuffers; ++b) s.blend[b] = glIsEnabledi(GL_BLEND, static_cast<GLuint>(b)) == GL_TRUE;
    s.blendSrcRGB = getInt(GL_BLEND_SRC_RGB);
    s.blendDstRGB = getInt(GL_BLEND_DST_RGB);
    s.blendSrcAlpha = getInt(GL_BLEND_SRC_ALPHA);
    s.blendDstAlpha = getInt(GL_BLEND_DST_ALPHA);
    s.blendEquationRGB = getInt(GL_BLEND_EQUATION_RGB);
    s.blendEquationAlpha = getInt(GL_BLEND_EQUATION_ALPHA);
    glGetFloatv(GL_BLEND_COLOR, s.blendColor.data());

    s.depthTest = enabled(GL_DEPTH_TEST);
    // Preset to false so a query that writes nothing reads as writes disabled.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    s.depthMask = depthMask == GL_TRUE;
    s.depthFunc = getInt(GL_DEPTH_FUNC);
    s.stencilTest = enabled(GL_STENCIL_TEST);
    s.scissorTest = enabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
    s.cullFace = enabled(GL_CULL_FACE);
    s.cullFaceMode = getInt(GL_CULL_FACE_MODE);
    s.frontFace = getInt(GL_FRONT_FACE);

    for (int b = 0; b < kDrawBuffers; ++b) {
        // Preset to false for each buffer, so a failed indexed query reads as a fully masked
        // buffer.
        GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        glGetBooleani_v(GL_COLOR_WRITEMASK, static_cast<GLuint>(b), mask);
        for (int i = 0; i < 4; ++i) s.colorMask[b][i] = mask[i] == GL_TRUE;
    }
    s.colorLogicOp = enabled(GL_COLOR_LOGIC_OP);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor.data());

    s.framebufferSRGB = enabled(GL_FRAMEBUFFER_SRGB);
    s.programPointSize = enabled(GL_PROGRAM_POINT_SIZE);
    s.rasterizerDiscard = enabled(GL_RASTERIZER_DISCARD);
    // Two slots keep an implementation that writes both front and back in bounds. A slot left
    // unwritten stays 0 and prints as "GL_ZERO".
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    s.polygonMode = {polygonMode[0], polygonMode[1]};
    // GL defines the clip-distance enums as consecutive, so GL_CLIP_DISTANCE0 + i names distance
    // i.
    for (int i = 0; i < kClipDistances; ++i) s.clipDistance[i] = enabled(GL_CLIP_DISTANCE0 + static_cast<GLenum>(i));
    s.transformFeedback = getInt(GL_TRANSFORM_FEEDBACK_BINDING);
    s.packAlignment = getInt(GL_PACK_ALIGNMENT);
    s.unpackAlignment = getInt(GL_UNPACK_ALIGNMENT);
    s.unpackRowLength = getInt(GL_UNPACK_ROW_LENGTH);
    s.unpackSkipRows = getInt(GL_UNPACK_SKIP_ROWS);
    s.unpackSkipPixels = getInt(GL_UNPACK_SKIP_PIXELS);
    return s;
}

// Both snapshots always produce the same names in the same order, because every loop runs to the
// constant counts, not to the context's limits. That fixed order is what lets difference() pair
// entries by position.
std::vector<std::pair<std::string, std::string>> GLState::fields() const {
    std::vector<std::pair<std::string, std::string>> f;
    f.emplace_back("program", printInt(program));
    // Stored as GL_TEXTURE0 + unit and printed as the unit number, so GL_TEXTURE0 + 3 prints as
    // "3".
    f.emplace_back("active texture unit", printInt(activeTexture - static_cast<int32_t>(GL_TEXTURE0)));
    for (int u = 0; u < kUnits; ++u) f.emplace_back("2D texture on unit " + std::to_string(u), printInt(texture2D[u]));
    for (int u = 0; u < kUnits; ++u) f.emplace_back("sampler on unit " + std::to_string(u), printInt(sampler[u]));
    f.emplace_back("array buffer", printInt(arrayBuffer));
    f.emplace_back("element buffer", printInt(elementBuffer));
    f.emplace_back("vertex array", printInt(vertexArray));
    f.emplace_back("pixel pack buffer", printInt(pixelPackBuffer));
    f.emplace_back("pixel unpack buffer", printInt(pixelUnpackBuffer));
    f.emplace_back("draw framebuffer", printInt(drawFramebuffer));
    f.emplace_back("read framebuffer", printInt(readFramebuffer));
    f.emplace_back("draw buffer 0", printBuffer(drawBuffer0));
    f.emplace_back("read buffer", printBuffer(readBuffer));
    f.emplace_back("renderbuffer", printInt(renderbuffer));
    f.emplace_back("viewport", printInts(viewport));
    for (int b = 0; b < kDrawBuffers; ++b) f.emplace_back("blend on draw buffer " + std::to_string(b), printBool(blend[b]));
    // Four names joined in src RGB, dst RGB, src alpha, dst alpha order, for example
    // "GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO".
    f.emplace_back("blend func", printEnum(blendSrcRGB) + ", " + printEnum(blendDstRGB) + ", " + printEnum(blendSrcAlpha) +
                                     ", " + printEnum(blendDstAlpha));
    f.emplace_back("blend equation", printEnum(blendEquationRGB) + ", " + printEnum(blendEquationAlpha));
    f.emplace_back("blend colour", printFloats(blendColor));
    f.emplace_back("depth test", printBool(depthTest));
    f.emplace_back("depth write", printBool(depthMask));
    f.emplace_back("depth func", printEnum(depthFunc));
    f.emplace_back("stencil test", printBool(stencilTest));
    f.emplace_back("scissor test", printBool(scissorTest));
    f.emplace_back("scissor box", printInts(scissorBox));
    f.emplace_back("cull face", printBool(cullFace));
    f.emplace_back("cull face mode", printEnum(cullFaceMode));
    f.emplace_back("front face", printEnum(frontFace));
    for (int b = 0; b < kDrawBuffers; ++b)
        f.emplace_back("colour mask of draw buffer " + std::to_string(b), printMask(colorMask[b]));
    f.emplace_back("colour logic op", printBool(colorLogicOp));
    f.emplace_back("clear colour", printFloats(clearColor));
    f.emplace_back("framebuffer sRGB", printBool(framebufferSRGB));
    f.emplace_back("program point size", printBool(programPointSize));
    f.emplace_back("rasterizer discard", printBool(rasterizerDiscard));
    f.emplace_back("polygon mode", printEnum(polygonMode[0]) + ", " + printEnum(polygonMode[1]));
    for (int i = 0; i < kClipDistances; ++i)
        f.emplace_back("clip distance " + std::to_string(i), printBool(clipDistance[i]));
    f.emplace_back("transform feedback", printInt(transformFeedback));
    f.emplace_back("pack alignment", printInt(packAlignment));
    f.emplace_back("unpack alignment", printInt(unpackAlignment));
    f.emplace_back("unpack row length", printInt(unpackRowLength));
    f.emplace_back("unpack skip rows", printInt(unpackSkipRows));
    f.emplace_back("unpack skip pixels", printInt(unpackSkipPixels));
    return f;
}

// Walks both field lists by position and compares printed text, so two values that print the same
// count as equal. For example, enabling depth testing yields the single line "depth test: off ->
// on".
std::string GLState::difference(const GLState& after) const {
    const auto a = fields();
    const auto b = after.fields();
    std::string out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].second != b[i].second) out += a[i].first + ": " + a[i].second + " -> " + b[i].second + "\n";
    }
    return out;
}

// Prints every field as "name = value" on its own line. PrintTo in the header uses this to show a
// whole snapshot.
std::string GLState::describe() const {
    std::string out;
    for (const auto& [name, value] : fields()) out += name + " = " + value + "\n";
    return out;
}

}  // namespace host
