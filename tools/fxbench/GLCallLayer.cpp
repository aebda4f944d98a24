// Linux: see GLCallLayer.h. The GL 1.1 functions below are defined here and exported from the fxbench
// executable (gl-exports.list), so a plug-in loaded later calls them; each forwards to the next definition
// (libOpenGL). GL 1.2+ functions are GLEW pointers shared by everyone in the process: install() swaps them.
#include "tools/fxbench/GLCallLayer.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <type_traits>

#include "kit/GL.h"

namespace fxbench {

namespace {

// How each wrapped function is counted: a Query adds to stateQueries and may open a burst, a
// Uniform is also checked for location -1, and a Call only ends a burst.
enum class Kind { Call, Query, Uniform };

// One counter per registered function. The name is the literal given to slotFor and is only read,
// in stopCounting, to sum calls by name.
struct Slot {
    const char* name;
    Kind kind;
    uint64_t calls = 0;
};

// Everything the wrappers share: per-function counters, the frame's counts, the tracked
// unit/texture/program state, and the pool of timer queries.
struct Layer {
    std::vector<Slot> slots;
    bool counting = false;
    bool timing = false;
    GLCallCounts counts;
    bool inBurst = false;  // the last counted call was a query (or a unit selection after one)
    // What the counted frame has selected so far; unknown until it sets it.
    GLint activeUnit = -1;
    uint64_t unitsSeen = 0;  // units 0..63 the counted frame has selected
    // Texture last bound to GL_TEXTURE_2D, keyed by the unit enum as passed to glActiveTexture
    // (GL_TEXTURE0 + n), not by the index n.
    std::map<GLint, GLuint> boundOnUnit;
    GLint program = -1;
    // Per-draw timing.
    std::vector<GLuint> queries;
    struct Pending {
        const char* pass;
        GLuint query;
    };
    // Draws of the current timing window in order; the i-th entry uses queries[i].
    std::vector<Pending> pending;
    // Pass label per program id, filled by passOf and cleared only by release().
    std::map<GLint, const char*> passOfProgram;
};

// A function-local static, so the layer is constructed on first use by whichever wrapper or
// gllayer function runs first.
Layer& layer() {
    static Layer l;
    return l;
}

// Appends a new slot on every call and returns its index. Callers keep that index in a static, so
// each wrapper registers once.
int slotFor(const char* name, Kind kind) {
    Layer& l = layer();
    l.slots.push_back(Slot{name, kind, 0});
    return static_cast<int>(l.slots.size() - 1);
}

// A query opens a burst only when the previous counted call was not a query. Example:
// glGetIntegerv, glGetIntegerv, glBindTexture, glGetError gives total 4, stateQueries 3 and
// queryBursts 2.
void note(int slot) {
    Layer& l = layer();
    if (!l.counting) return;
    Slot& s = l.slots[static_cast<size_t>(slot)];
    ++s.calls;
    ++l.counts.total;
    if (s.kind == Kind::Query) {
        ++l.counts.stateQueries;
        if (!l.inBurst) ++l.counts.queryBursts;
        l.inBurst = true;
    } else {
        l.inBurst = false;
    }
}

// A unit selection: counted as a call, but neither opens nor closes a run of queries.
void noteSelection(int slot) {
    Layer& l = layer();
    if (!l.counting) return;
    ++l.slots[static_cast<size_t>(slot)].calls;
    ++l.counts.total;
}

// RTLD_NEXT looks past this executable, so it finds the definition the exported name shadows.
// Without it a wrapper has nothing to forward to, hence the abort.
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

// Declared only; the partial specialisation below matches GLEW's function-pointer types.
template <typename Tag, typename F>
struct Hook;

// The Tag makes a separate instantiation, with its own real, slot and kind, for each listed
// function, even when two share a signature.
template <typename Tag, typename R, typename... A>
struct Hook<Tag, R(GLAPIENTRY*)(A...)> {
    static inline R(GLAPIENTRY* real)(A...) = nullptr;
    static inline int slot = -1;
    static inline Kind kind = Kind::Call;
    static R GLAPIENTRY call(A... a) {
        note(slot);
        // Done at compile time, so signatures whose first parameter is a pointer or float still
        // compile. Only Uniform-kind hooks with an integral first argument (the location) are
        // checked.
        if constexpr (sizeof...(A) > 0) {
            using First = std::tuple_element_t<0, std::tuple<A...>>;
            if constexpr (std::is_integral_v<First>) {
                if (kind == Kind::Uniform && layer().counting && static_cast<long long>(firstOf(a...)) == -1)
                    ++layer().counts.uniformsAtMinusOne;
            }
        }
        return real(a...);
    }
    // The wrapper for `pointer` (the real entry point); the pointer itself when it is null or the wrapper.
    static void* wrap(void* pointer, const char* name, Kind k) {
        using F = R(GLAPIENTRY*)(A...);
        // Wrapping the wrapper again returns it unchanged, which keeps real from ever pointing
        // back at call and recursing.
        if (!pointer || pointer == reinterpret_cast<void*>(&call)) return pointer;
        // Only the first real pointer is kept. A later call with another address returns the same
        // wrapper, which forwards to that first pointer.
        if (!real) real = reinterpret_cast<F>(pointer);
        // The slot is registered once per Hook type, however many times wrap runs.
        if (slot < 0) slot = slotFor(name, k);
        kind = k;
        return reinterpret_cast<void*>(&call);
    }
};

// Overwrites the caller's pointer variable in place, for example a GLEW global.
template <typename H, typename F>
void hook(F& pointer, const char* name, Kind kind) {
    pointer = reinterpret_cast<F>(H::wrap(reinterpret_cast<void*>(pointer), name, kind));
}

// Selecting a unit and using a program are tracked for redundancy.
PFNGLACTIVETEXTUREPROC realActiveTexture = nullptr;
// Counts a redundant selection when the unit equals the one selected just before. unitsSeen has
// one bit per unit index, so each unit adds to unitsSelected once per frame.
void GLAPIENTRY countedActiveTexture(GLenum unit) {
    static const int slot = slotFor("glActiveTexture", Kind::Call);
    Layer& l = layer();
    noteSelection(slot);
    if (l.counting) {
        if (l.activeUnit == static_cast<GLint>(unit)) ++l.counts.redundantActiveTexture;
        l.activeUnit = static_cast<GLint>(unit);
        // Unsigned subtraction: GL_TEXTURE0 + 3 gives u = 3 and sets bit 8. A value below
        // GL_TEXTURE0 wraps to a huge number and fails the u < 64 test.
        const GLuint u = unit - GL_TEXTURE0;
        if (u < 64 && !(l.unitsSeen & (uint64_t{1} << u))) {
            l.unitsSeen |= uint64_t{1} << u;
            ++l.counts.unitsSelected;
        }
    }
    realActiveTexture(unit);
}

PFNGLUSEPROGRAMPROC realUseProgram = nullptr;
// Uses note rather than noteSelection, so glUseProgram ends a run of queries. It is redundant when
// the same program id was used last.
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

// Labels a program by the first test in this chain that one of its uniforms passes, so the order
// of tests decides ties. The answer is cached per program id.
const char* passOf(GLint program) {
    Layer& l = layer();
    auto known = l.passOfProgram.find(program);
    if (known != l.passOfProgram.end()) return known->second;
    const GLuint p = static_cast<GLuint>(program);
    // Program 0 answers false without a GL call, so it is labelled "other".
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
    // A program id reused after deletion keeps its old label until release() clears the cache.
    l.passOfProgram[program] = pass;
    return pass;
}

// The GLEW-loaded functions the layer wraps: name and kind.
#define ZI_GL_HOOKS(X) \
    X(BindFramebuffer, C) \
    X(BindVertexArray, C) \
    X(BindBuffer, C) \
    X(BindRenderbuffer, C) \
    X(BindBufferBase, C) \
    X(BufferData, C) \
    X(BufferSubData, C) \
    X(BindSampler, C) \
    X(BlitFramebuffer, C) \
    X(Enablei, C) \
    X(Disablei, C) \
    X(ColorMaski, C) \
    X(ClearBufferfv, C) \
    X(DrawBuffers, C) \
    X(DrawArraysInstanced, C) \
    X(BlendFuncSeparate, C) \
    X(BlendEquation, C) \
    X(BlendEquationSeparate, C) \
    X(FramebufferTexture2D, C) \
    X(GenFramebuffers, C) \
    X(DeleteFramebuffers, C) \
    X(GenVertexArrays, C) \
    X(DeleteVertexArrays, C) \
    X(GenBuffers, C) \
    X(DeleteBuffers, C) \
    X(DeleteRenderbuffers, C) \
    X(EnableVertexAttribArray, C) \
    X(DisableVertexAttribArray, C) \
    X(VertexAttribPointer, C) \
    X(VertexAttribDivisor, C) \
    X(CreateProgram, C) \
    X(CreateShader, C) \
    X(ShaderSource, C) \
    X(CompileShader, C) \
    X(AttachShader, C) \
    X(DetachShader, C) \
    X(LinkProgram, C) \
    X(DeleteProgram, C) \
    X(DeleteShader, C) \
    X(GenQueries, C) \
    X(DeleteQueries, C) \
    X(BeginQuery, C) \
    X(EndQuery, C) \
    X(QueryCounter, C) \
    X(GenerateMipmap, C) \
    X(CheckFramebufferStatus, Q) \
    X(GetUniformLocation, Q) \
    X(GetProgramiv, Q) \
    X(GetShaderiv, Q) \
    X(GetProgramInfoLog, Q) \
    X(GetShaderInfoLog, Q) \
    X(GetQueryiv, Q) \
    X(GetQueryObjectiv, Q) \
    X(GetQueryObjectuiv, Q) \
    X(GetQueryObjectui64v, Q) \
    X(GetIntegeri_v, Q) \
    X(GetBooleani_v, Q) \
    X(IsEnabledi, Q) \
    X(IsProgram, Q) \
    X(IsShader, Q) \
    X(IsFramebuffer, Q) \
    X(IsRenderbuffer, Q) \
    X(IsQuery, Q) \
    X(IsSampler, Q) \
    X(IsVertexArray, Q) \
    X(IsBuffer, Q) \
    X(GetFramebufferAttachmentParameteriv, Q) \
    X(Uniform1f, U) \
    X(Uniform2f, U) \
    X(Uniform3f, U) \
    X(Uniform4f, U) \
    X(Uniform1i, U) \
    X(Uniform2i, U) \
    X(Uniform1fv, U) \
    X(Uniform2fv, U) \
    X(Uniform3fv, U) \
    X(Uniform4fv, U) \
    X(Uniform1iv, U) \
    X(UniformMatrix4fv, U)

// Short names for the kind column of ZI_GL_HOOKS.
constexpr Kind C = Kind::Call, Q = Kind::Query, U = Kind::Uniform;

// For each listed function, an empty tag struct and a Hook type built from the type of GLEW's
// pointer __glewName.
#define ZI_HOOK_TYPE(Name, kind) \
    struct Tag##Name {};         \
    using Hook##Name = Hook<Tag##Name, decltype(__glew##Name)>;
ZI_GL_HOOKS(ZI_HOOK_TYPE)
#undef ZI_HOOK_TYPE

// A plug-in with its own (static, hidden) GLEW asks glXGetProcAddress for its pointers: the answer for a
// wrapped function is the wrapper, the real entry point behind it.
void* wrappedProc(const char* name, void* real) {
    // A null name or a null entry point is passed through untouched.
    if (!name || !real) return real;
    if (std::strcmp(name, "glActiveTexture") == 0) {
        // Being handed our own wrapper means the real function is already recorded; returning it
        // unchanged avoids forwarding to ourselves.
        if (real == reinterpret_cast<void*>(&countedActiveTexture)) return real;
        if (!realActiveTexture) realActiveTexture = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(real);
        return reinterpret_cast<void*>(&countedActiveTexture);
    }
    if (std::strcmp(name, "glUseProgram") == 0) {
        if (real == reinterpret_cast<void*>(&countedUseProgram)) return real;
        if (!realUseProgram) realUseProgram = reinterpret_cast<PFNGLUSEPROGRAMPROC>(real);
        return reinterpret_cast<void*>(&countedUseProgram);
    }
// A chain of strcmp tests; the first match returns its wrapper. Names not listed fall through and
// get the real pointer.
#define ZI_HOOK_BY_NAME(Name, kind) \
    if (std::strcmp(name, "gl" #Name) == 0) return Hook##Name::wrap(real, "gl" #Name, kind);
    ZI_GL_HOOKS(ZI_HOOK_BY_NAME)
#undef ZI_HOOK_BY_NAME
    return real;
}

}  // namespace

namespace gllayer {

// This build exports the entry points itself, so the layer always works here.
bool available() { return true; }

// A pointer is swapped only when it is set and not already our wrapper. Calling install() again
// after a later glewInit rewraps the reset pointers, and calling it twice never records the
// wrapper as real.
void install() {
    if (__glewActiveTexture && __glewActiveTexture != &countedActiveTexture) {
        realActiveTexture = __glewActiveTexture;
        __glewActiveTexture = &countedActiveTexture;
    }
    if (__glewUseProgram && __glewUseProgram != &countedUseProgram) {
        realUseProgram = __glewUseProgram;
        __glewUseProgram = &countedUseProgram;
    }
#define ZI_HOOK(Name, kind) hook<Hook##Name>(__glew##Name, "gl" #Name, kind);
    ZI_GL_HOOKS(ZI_HOOK)
#undef ZI_HOOK
}

// Clears every per-frame record before counting is switched on, so the frame's first selection,
// bind or program use is never compared with an earlier frame.
void startCounting() {
    Layer& l = layer();
    for (Slot& s : l.slots) s.calls = 0;
    l.counts = GLCallCounts();
    l.inBurst = false;
    l.activeUnit = -1;
    l.unitsSeen = 0;
    l.boundOnUnit.clear();
    l.program = -1;
    l.counting = true;
}

// Calls are summed by name through std::map, so the list comes out in name order, and functions
// with no calls this frame are left out.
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

// Only forgets the previous window's draws; the pooled query names are reused.
void startDrawTiming() {
    Layer& l = layer();
    l.pending.clear();
    l.timing = true;
}

// GL_QUERY_RESULT waits until each result is ready. Nanoseconds become ms, e.g. 2,500,000 ns gives
// 2.5.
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

// Deletes the pooled queries and forgets the labels, as program ids from a later context would
// mean other programs.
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
    // The pool grows only when this window's draws reach its size. Three draws in the first window
    // create three queries, which later windows reuse.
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
    // Read before the push: the draw's position in the window picks its query name.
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

// Each exported function resolves its real definition and its slot on the first call, through
// static locals, then counts and forwards.
#define ZI_GL11(Ret, name, kind, params, args)                                          \
    extern "C" ZI_EXPORTED Ret GLAPIENTRY name params {                                 \
        using Fn = Ret(GLAPIENTRY*) params;                                             \
        static const Fn real = reinterpret_cast<Fn>(fxbench::nextDefinition(#name));   \
        static const int slot = fxbench::slotFor(#name, kind);                          \
        fxbench::note(slot);                                                            \
        return real args;                                                               \
    }

// The glGet*, glIs* and glGetError entries are Query kind, so they feed stateQueries and
// queryBursts.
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
ZI_GL11(GLboolean, glIsTexture, Kind::Query, (GLuint texture), (texture))
ZI_GL11(void, glPolygonMode, Kind::Call, (GLenum face, GLenum mode), (face, mode))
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
    // Only GL_TEXTURE_2D binds are tracked, and only after the counted frame has selected a unit;
    // binds before that are counted but never judged redundant.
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
    // draws counts draw calls on their own, apart from total.
    if (fxbench::layer().counting) ++fxbench::layer().counts.draws;
    // The real draw runs inside timedDraw, which brackets it with a timer query only while draw
    // timing is on.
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

// ---- glXGetProcAddress, exported from the executable: a plug-in that carries its own GLEW (hidden in the
// plug-in, as ours does) loads its GL 1.2+ pointers through it, and gets the layer's wrappers.

using ZiGLXProc = void (*)();
using ZiGLXGetProc = ZiGLXProc (*)(const GLubyte*);

// The real resolver answers first; wrappedProc then swaps listed names for the layer's wrappers,
// so a plug-in's own GLEW stores wrappers.
extern "C" ZI_EXPORTED ZiGLXProc glXGetProcAddressARB(const GLubyte* name) {
    static const auto real = reinterpret_cast<ZiGLXGetProc>(fxbench::nextDefinition("glXGetProcAddressARB"));
    return reinterpret_cast<ZiGLXProc>(
        fxbench::wrappedProc(reinterpret_cast<const char*>(name), reinterpret_cast<void*>(real(name))));
}

// The same as glXGetProcAddressARB, with its own cached real resolver looked up under this name.
extern "C" ZI_EXPORTED ZiGLXProc glXGetProcAddress(const GLubyte* name) {
    static const auto real = reinterpret_cast<ZiGLXGetProc>(fxbench::nextDefinition("glXGetProcAddress"));
    return reinterpret_cast<ZiGLXProc>(
        fxbench::wrappedProc(reinterpret_cast<const char*>(name), reinterpret_cast<void*>(real(name))));
}
