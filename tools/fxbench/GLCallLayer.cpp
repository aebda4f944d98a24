// Linux: see GLCallLayer.h. The GL 1.1 functions below are defined here and exported from the fxbench
// executable (gl-exports.list), so a plug-in loaded later calls them; each forwards to the next definition
// (libOpenGL). GL 1.2+ functions are GLEW pointers shared by everyone in the process: install() swaps them.
#include "tools/fxbench/GLCallLayer.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <type_traits>

#include "kit/GL.h"

namespace fxbench {

namespace {

enum class Kind { Call, Query, Uniform };

struct Slot {
    const char* name;
    Kind kind;
    uint64_t calls = 0;
};

struct Layer {
    std::vector<Slot> slots;
    bool counting = false;
    bool timing = false;
    GLCallCounts counts;
    // What the counted frame has selected so far; unknown until it sets it.
    GLint activeUnit = -1;
    std::map<GLint, GLuint> boundOnUnit;
    GLint program = -1;
    // Per-draw timing.
    std::vector<GLuint> queries;
    struct Pending {
        const char* pass;
        GLuint query;
    };
    std::vector<Pending> pending;
    std::map<GLint, const char*> passOfProgram;
};

Layer& layer() {
    static Layer l;
    return l;
}

int slotFor(const char* name, Kind kind) {
    Layer& l = layer();
    l.slots.push_back(Slot{name, kind, 0});
    return static_cast<int>(l.slots.size() - 1);
}

void note(int slot) {
    Layer& l = layer();
    if (!l.counting) return;
    Slot& s = l.slots[static_cast<size_t>(slot)];
    ++s.calls;
    ++l.counts.total;
    if (s.kind == Kind::Query) ++l.counts.stateQueries;
}

void* nextDefinition(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "fxbench: no GL entry point %s behind the call layer\n", name);
        std::abort();
    }
    return f;
}

// ---- GLEW pointers: one wrapper per function type and slot.

template <typename T, typename... Rest>
T firstOf(T t, Rest...) {
    return t;
}

template <int Id, typename F>
struct Hook;

template <int Id, typename R, typename... A>
struct Hook<Id, R(GLAPIENTRY*)(A...)> {
    static inline R(GLAPIENTRY* real)(A...) = nullptr;
    static inline int slot = -1;
    static inline Kind kind = Kind::Call;
    static R GLAPIENTRY call(A... a) {
        note(slot);
        if constexpr (sizeof...(A) > 0) {
            using First = std::tuple_element_t<0, std::tuple<A...>>;
            if constexpr (std::is_integral_v<First>) {
                if (kind == Kind::Uniform && layer().counting && static_cast<long long>(firstOf(a...)) == -1)
                    ++layer().counts.uniformsAtMinusOne;
            }
        }
        return real(a...);
    }
};

template <int Id, typename F>
void hook(F& pointer, const char* name, Kind kind) {
    using H = Hook<Id, F>;
    if (!pointer || pointer == &H::call) return;
    H::real = pointer;
    if (H::slot < 0) H::slot = slotFor(name, kind);
    H::kind = kind;
    pointer = &H::call;
}

// Selecting a unit and using a program are tracked for redundancy.
PFNGLACTIVETEXTUREPROC realActiveTexture = nullptr;
void GLAPIENTRY countedActiveTexture(GLenum unit) {
    static const int slot = slotFor("glActiveTexture", Kind::Call);
    Layer& l = layer();
    note(slot);
    if (l.counting) {
        if (l.activeUnit == static_cast<GLint>(unit)) ++l.counts.redundantActiveTexture;
        l.activeUnit = static_cast<GLint>(unit);
    }
    realActiveTexture(unit);
}

PFNGLUSEPROGRAMPROC realUseProgram = nullptr;
void GLAPIENTRY countedUseProgram(GLuint program) {
    static const int slot = slotFor("glUseProgram", Kind::Call);
    Layer& l = layer();
    note(slot);
    if (l.counting) {
        if (l.program == static_cast<GLint>(program)) ++l.counts.redundantUseProgram;
        l.program = static_cast<GLint>(program);
    }
    realUseProgram(program);
}

const char* passOf(GLint program) {
    Layer& l = layer();
    auto known = l.passOfProgram.find(program);
    if (known != l.passOfProgram.end()) return known->second;
    const GLuint p = static_cast<GLuint>(program);
    auto has = [p](const char* uniform) { return p && glGetUniformLocation(p, uniform) >= 0; };
    // By the uniforms each pass's program uses (pipeline/*.frag; the effect program has the kit's).
    const char* pass = "other";
    if (has("physVTex")) pass = "physics";
    else if (has("fieldPrev") || has("motionPrev") || has("axis")) pass = "mask";  // the reworked mask passes
    else if (has("aspYX")) pass = "inertia";
    else if (has("passIndex")) pass = "mask";
    else if (has("maskMode")) pass = "mask";
    else if (has("histTex")) pass = "reveal";
    else if (has("sens")) pass = "motion";
    else if (has("curTex")) pass = "mask";
    else if (has("amin") && has("prevTex")) pass = "stab";
    else if (has("src")) pass = "copy";
    else if (has("inputTexture") || has("time") || has("resolution")) pass = "effect";
    l.passOfProgram[program] = pass;
    return pass;
}

}  // namespace

namespace gllayer {

bool available() { return true; }

#define ZI_HOOK(Name, kind) hook<__COUNTER__>(__glew##Name, "gl" #Name, kind)

void install() {
    if (__glewActiveTexture && __glewActiveTexture != &countedActiveTexture) {
        realActiveTexture = __glewActiveTexture;
        __glewActiveTexture = &countedActiveTexture;
    }
    if (__glewUseProgram && __glewUseProgram != &countedUseProgram) {
        realUseProgram = __glewUseProgram;
        __glewUseProgram = &countedUseProgram;
    }
    const Kind C = Kind::Call, Q = Kind::Query, U = Kind::Uniform;
    ZI_HOOK(BindFramebuffer, C);
    ZI_HOOK(BindVertexArray, C);
    ZI_HOOK(BindBuffer, C);
    ZI_HOOK(BindRenderbuffer, C);
    ZI_HOOK(BindBufferBase, C);
    ZI_HOOK(BufferData, C);
    ZI_HOOK(BufferSubData, C);
    ZI_HOOK(ClearBufferfv, C);
    ZI_HOOK(DrawBuffers, C);
    ZI_HOOK(DrawArraysInstanced, C);
    ZI_HOOK(BlendFuncSeparate, C);
    ZI_HOOK(BlendEquation, C);
    ZI_HOOK(BlendEquationSeparate, C);
    ZI_HOOK(FramebufferTexture2D, C);
    ZI_HOOK(GenFramebuffers, C);
    ZI_HOOK(DeleteFramebuffers, C);
    ZI_HOOK(GenVertexArrays, C);
    ZI_HOOK(DeleteVertexArrays, C);
    ZI_HOOK(GenBuffers, C);
    ZI_HOOK(DeleteBuffers, C);
    ZI_HOOK(DeleteRenderbuffers, C);
    ZI_HOOK(EnableVertexAttribArray, C);
    ZI_HOOK(DisableVertexAttribArray, C);
    ZI_HOOK(VertexAttribPointer, C);
    ZI_HOOK(VertexAttribDivisor, C);
    ZI_HOOK(CreateProgram, C);
    ZI_HOOK(CreateShader, C);
    ZI_HOOK(ShaderSource, C);
    ZI_HOOK(CompileShader, C);
    ZI_HOOK(AttachShader, C);
    ZI_HOOK(DetachShader, C);
    ZI_HOOK(LinkProgram, C);
    ZI_HOOK(DeleteProgram, C);
    ZI_HOOK(DeleteShader, C);
    ZI_HOOK(GenQueries, C);
    ZI_HOOK(DeleteQueries, C);
    ZI_HOOK(BeginQuery, C);
    ZI_HOOK(EndQuery, C);
    ZI_HOOK(QueryCounter, C);
    ZI_HOOK(GenerateMipmap, C);
    ZI_HOOK(CheckFramebufferStatus, Q);
    ZI_HOOK(GetUniformLocation, Q);
    ZI_HOOK(GetProgramiv, Q);
    ZI_HOOK(GetShaderiv, Q);
    ZI_HOOK(GetProgramInfoLog, Q);
    ZI_HOOK(GetShaderInfoLog, Q);
    ZI_HOOK(GetQueryiv, Q);
    ZI_HOOK(GetQueryObjectiv, Q);
    ZI_HOOK(GetQueryObjectuiv, Q);
    ZI_HOOK(GetQueryObjectui64v, Q);
    ZI_HOOK(GetIntegeri_v, Q);
    ZI_HOOK(GetBooleani_v, Q);
    ZI_HOOK(IsEnabledi, Q);
    ZI_HOOK(GetFramebufferAttachmentParameteriv, Q);
    ZI_HOOK(Uniform1f, U);
    ZI_HOOK(Uniform2f, U);
    ZI_HOOK(Uniform3f, U);
    ZI_HOOK(Uniform4f, U);
    ZI_HOOK(Uniform1i, U);
    ZI_HOOK(Uniform2i, U);
    ZI_HOOK(Uniform1fv, U);
    ZI_HOOK(Uniform2fv, U);
    ZI_HOOK(Uniform3fv, U);
    ZI_HOOK(Uniform4fv, U);
    ZI_HOOK(Uniform1iv, U);
    ZI_HOOK(UniformMatrix4fv, U);
}

#undef ZI_HOOK

void startCounting() {
    Layer& l = layer();
    for (Slot& s : l.slots) s.calls = 0;
    l.counts = GLCallCounts();
    l.activeUnit = -1;
    l.boundOnUnit.clear();
    l.program = -1;
    l.counting = true;
}

GLCallCounts stopCounting() {
    Layer& l = layer();
    l.counting = false;
    GLCallCounts out = l.counts;
    std::map<std::string, uint64_t> byName;
    for (const Slot& s : l.slots)
        if (s.calls) byName[s.name] += s.calls;
    for (const auto& [name, calls] : byName) out.functions.push_back({name, calls});
    return out;
}

void startDrawTiming() {
    Layer& l = layer();
    l.pending.clear();
    l.timing = true;
}

std::vector<DrawTime> stopDrawTiming() {
    Layer& l = layer();
    l.timing = false;
    std::vector<DrawTime> out;
    for (const Layer::Pending& p : l.pending) {
        GLuint64 ns = 0;
        glGetQueryObjectui64v(p.query, GL_QUERY_RESULT, &ns);
        out.push_back({p.pass, static_cast<double>(ns) / 1.0e6});
    }
    l.pending.clear();
    return out;
}

void release() {
    Layer& l = layer();
    if (!l.queries.empty()) glDeleteQueries(static_cast<GLsizei>(l.queries.size()), l.queries.data());
    l.queries.clear();
    l.passOfProgram.clear();
}

}  // namespace gllayer

namespace {

// Times one draw when draw timing is on; waits for nothing.
template <typename Draw>
void timedDraw(Draw draw) {
    Layer& l = layer();
    if (!l.timing) {
        draw();
        return;
    }
    if (l.pending.size() >= l.queries.size()) {
        GLuint q = 0;
        glGenQueries(1, &q);
        l.queries.push_back(q);
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLuint query = l.queries[l.pending.size()];
    l.pending.push_back({passOf(program), query});
    glBeginQuery(GL_TIME_ELAPSED, query);
    draw();
    glEndQuery(GL_TIME_ELAPSED);
}

}  // namespace

}  // namespace fxbench

// ---- The GL 1.1 entry points, exported from the executable.

using fxbench::Kind;

// Built with hidden visibility by default: these must be seen by binaries loaded later.
#define ZI_EXPORTED __attribute__((visibility("default")))

#define ZI_GL11(Ret, name, kind, params, args)                                          \
    extern "C" ZI_EXPORTED Ret GLAPIENTRY name params {                                 \
        using Fn = Ret(GLAPIENTRY*) params;                                             \
        static const Fn real = reinterpret_cast<Fn>(fxbench::nextDefinition(#name));   \
        static const int slot = fxbench::slotFor(#name, kind);                          \
        fxbench::note(slot);                                                            \
        return real args;                                                               \
    }

ZI_GL11(void, glBlendFunc, Kind::Call, (GLenum s, GLenum d), (s, d))
ZI_GL11(void, glClear, Kind::Call, (GLbitfield mask), (mask))
ZI_GL11(void, glClearColor, Kind::Call, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
ZI_GL11(void, glColorMask, Kind::Call, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
ZI_GL11(void, glDeleteTextures, Kind::Call, (GLsizei n, const GLuint* t), (n, t))
ZI_GL11(void, glDepthMask, Kind::Call, (GLboolean flag), (flag))
ZI_GL11(void, glDisable, Kind::Call, (GLenum cap), (cap))
ZI_GL11(void, glEnable, Kind::Call, (GLenum cap), (cap))
ZI_GL11(void, glGenTextures, Kind::Call, (GLsizei n, GLuint* t), (n, t))
ZI_GL11(void, glGetBooleanv, Kind::Query, (GLenum pname, GLboolean* v), (pname, v))
ZI_GL11(GLenum, glGetError, Kind::Query, (void), ())
ZI_GL11(void, glGetFloatv, Kind::Query, (GLenum pname, GLfloat* v), (pname, v))
ZI_GL11(void, glGetIntegerv, Kind::Query, (GLenum pname, GLint* v), (pname, v))
ZI_GL11(GLboolean, glIsEnabled, Kind::Query, (GLenum cap), (cap))
ZI_GL11(void, glPixelStorei, Kind::Call, (GLenum pname, GLint v), (pname, v))
ZI_GL11(void, glScissor, Kind::Call, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
ZI_GL11(void, glTexImage2D, Kind::Call,
        (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type,
         const void* pixels),
        (target, level, internal, w, h, border, format, type, pixels))
ZI_GL11(void, glTexParameteri, Kind::Call, (GLenum target, GLenum pname, GLint v), (target, pname, v))
ZI_GL11(void, glViewport, Kind::Call, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

#undef ZI_GL11

extern "C" ZI_EXPORTED void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    using Fn = void(GLAPIENTRY*)(GLenum, GLuint);
    static const Fn real = reinterpret_cast<Fn>(fxbench::nextDefinition("glBindTexture"));
    static const int slot = fxbench::slotFor("glBindTexture", Kind::Call);
    fxbench::note(slot);
    fxbench::Layer& l = fxbench::layer();
    if (l.counting && target == GL_TEXTURE_2D && l.activeUnit >= 0) {
        auto bound = l.boundOnUnit.find(l.activeUnit);
        if (bound != l.boundOnUnit.end() && bound->second == texture) ++l.counts.redundantBindTexture;
        l.boundOnUnit[l.activeUnit] = texture;
    }
    real(target, texture);
}

extern "C" ZI_EXPORTED void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using Fn = void(GLAPIENTRY*)(GLenum, GLint, GLsizei);
    static const Fn real = reinterpret_cast<Fn>(fxbench::nextDefinition("glDrawArrays"));
    static const int slot = fxbench::slotFor("glDrawArrays", Kind::Call);
    fxbench::note(slot);
    if (fxbench::layer().counting) ++fxbench::layer().counts.draws;
    fxbench::timedDraw([&] { real(mode, first, count); });
}

extern "C" ZI_EXPORTED void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using Fn = void(GLAPIENTRY*)(GLenum, GLsizei, GLenum, const void*);
    static const Fn real = reinterpret_cast<Fn>(fxbench::nextDefinition("glDrawElements"));
    static const int slot = fxbench::slotFor("glDrawElements", Kind::Call);
    fxbench::note(slot);
    if (fxbench::layer().counting) ++fxbench::layer().counts.draws;
    fxbench::timedDraw([&] { real(mode, count, type, indices); });
}
