// Our FFGL 2.x host: loads a plug-in binary, asks it what it is, and drives instances the way a VJ host
// does. It speaks only the binary interface (kit/FFGLTypes.h) and never links plug-in code.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Library.h"
#include "kit/FFGLTypes.h"

namespace host {

using PlugMainFn = kit::FFMixed (*)(uint32_t functionCode, kit::FFMixed input, void* instance);
using LogCallbackFn = void (*)(char*);
using SetLogCallbackFn = void (*)(LogCallbackFn);

// All 64 bits of an answer: a 32-bit answer must come zero-extended.
inline uint64_t bits(kit::FFMixed m) { return reinterpret_cast<uint64_t>(m.PointerValue); }
inline bool isFailure(kit::FFMixed m) { return bits(m) == kit::kFFFail; }
inline kit::FFMixed mixed(uint32_t v) { return kit::mixedUInt(v); }
inline kit::FFMixed mixed(const void* p) { return kit::mixedPointer(p); }
inline kit::FFMixed mixedFloat(float f) {
    uint32_t u = 0;
    static_assert(sizeof u == sizeof f, "float bits");
    std::memcpy(&u, &f, sizeof u);
    return kit::mixedUInt(u);
}
inline float asFloat(kit::FFMixed m) {
    float f = 0.0f;
    std::memcpy(&f, &m.UIntValue, sizeof f);
    return f;
}

class Instance;

class PluginLibrary {
public:
    PluginLibrary() = default;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the binary and finds plugMain (required) and SetLogCallback (optional).
    bool load(const std::string& path);
    void unload();
    bool loaded() const { return plugMain_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return library_.path(); }
    SetLogCallbackFn setLogCallbackEntry() const { return setLogCallback_; }

    // plugMain itself, with the input as the host packs it.
    kit::FFMixed call(uint32_t code, kit::FFMixed input, void* instance = nullptr) const;
    kit::FFMixed call(uint32_t code, uint32_t input = 0, void* instance = nullptr) const {
        return call(code, mixed(input), instance);
    }
    kit::FFMixed callWith(uint32_t code, const void* input, void* instance = nullptr) const {
        return call(code, mixed(input), instance);
    }

    // Identity (codes 0 and 13); null on failure.
    const kit::PluginInfoStruct* info() const;
    const kit::PluginExtendedInfoStruct* extendedInfo() const;

    // Parameter questions, asked without an instance unless one is given (codes 4, 5, 6, 15, 31, 35, 36, 41,
    // 50, 51). Null results and failures come back as empty optionals / strings.
    std::optional<uint32_t> paramCount() const;
    std::optional<std::string> paramName(uint32_t index) const;
    std::optional<float> paramDefault(uint32_t index) const;
    std::optional<uint32_t> paramType(uint32_t index) const;
    std::optional<std::pair<float, float>> paramRange(uint32_t index) const;
    std::optional<uint32_t> elementCount(uint32_t index, void* instance = nullptr) const;
    std::optional<std::string> elementName(uint32_t index, uint32_t element, void* instance = nullptr) const;
    std::optional<float> elementValue(uint32_t index, uint32_t element, void* instance = nullptr) const;
    // Codes 50 and 51: the plug-in writes no terminating zero, so the buffer is zeroed first.
    std::optional<std::string> paramGroup(uint32_t index, void* instance = nullptr, uint32_t maxBytes = 256) const;
    std::optional<std::string> paramDisplayName(uint32_t index, void* instance, uint32_t maxBytes = 256) const;

    // Index of the parameter with this exact name (codes 4 and 5, asked once and kept); -1 when absent.
    int paramIndex(const std::string& name) const;

    // Code 18 with a viewport record. The instance is invalid when the plug-in failed.
    Instance instantiate(const kit::ViewportStruct& viewport) const;

private:
    Library library_;
    PlugMainFn plugMain_ = nullptr;
    SetLogCallbackFn setLogCallback_ = nullptr;
    std::string error_;
    mutable std::map<std::string, int> indexByName_;
    mutable bool namesKnown_ = false;
};

// One plug-in instance. Destroying a valid Instance de-instantiates it (code 19), so the GL context it was
// made on must be current then.
class Instance {
public:
    Instance() = default;
    Instance(const PluginLibrary* library, void* id) : library_(library), id_(id) {}
    ~Instance() { deinstantiate(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    Instance(Instance&& o) noexcept : library_(o.library_), id_(std::exchange(o.id_, nullptr)) {}
    Instance& operator=(Instance&& o) noexcept;

    bool valid() const { return id_ != nullptr; }
    void* id() const { return id_; }
    // Forgets the instance without de-instantiating it (for tests that call code 19 themselves).
    void* release() { return std::exchange(id_, nullptr); }

    kit::FFMixed call(uint32_t code, kit::FFMixed input) const;
    kit::FFMixed call(uint32_t code, uint32_t input = 0) const { return call(code, mixed(input)); }
    kit::FFMixed callWith(uint32_t code, const void* input) const { return call(code, mixed(input)); }

    uint32_t setTime(double seconds) const;                 // code 20
    uint32_t setBeat(float bpm, float barPhase) const;      // code 38
    uint32_t resize(const kit::ViewportStruct& vp) const;   // code 23
    uint32_t setParam(uint32_t index, float value) const;   // code 8
    // Looks the name up with codes 4/5; kFFFail when there is no such parameter.
    uint32_t setParam(const std::string& name, float value) const;
    std::optional<float> param(uint32_t index) const;       // code 9
    std::optional<float> param(const std::string& name) const;
    std::optional<std::string> paramDisplay(uint32_t index) const;  // code 7, at most 16 characters

    // Code 17 with the given inputs and the host framebuffer name. The host binds that framebuffer and
    // sets the viewport before calling, as FFGL hosts do.
    uint32_t processFrame(const std::vector<kit::TextureStruct>& inputs, uint32_t hostFbo) const;
    uint32_t processFrame(const kit::TextureStruct& input, uint32_t hostFbo) const {
        return processFrame(std::vector<kit::TextureStruct>{input}, hostFbo);
    }

    // Code 19; returns its answer (kFFSuccess when there was nothing to do).
    uint32_t deinstantiate();

private:
    const PluginLibrary* library_ = nullptr;
    void* id_ = nullptr;
};

}  // namespace host
