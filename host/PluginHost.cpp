/*
 * Drives a plug-in binary through its plugMain entry point. PluginLibrary owns the Library and the
 * resolved function pointers, and packs each argument into an FFMixed: an integer, a float's bits,
 * or a pointer to a record on the caller's stack. An answer counts as failure when its 64 bits
 * equal kFFFail. Instance holds a plug-in id and a pointer to its PluginLibrary, and routes every
 * call through PluginLibrary::call with that id. The library must therefore stay alive and loaded
 * while its instances exist. Parameter names are fetched once into a name-to-index map, which
 * unload clears.
 */
#include "host/PluginHost.h"

#include <cstring>

namespace host {

namespace {

// Our own names are short; a bound keeps a name without a terminating zero from running away.
constexpr size_t kMaxNameBytes = 1024;

// strnlen stops at the first zero or at maxBytes, so a 16-byte text without a zero yields 16
// characters. p must not be null, which is why callers check PointerValue first.
std::string boundedString(const char* p, size_t maxBytes) { return std::string(p, strnlen(p, maxBytes)); }

}  // namespace

// Unloads first, so function pointers and cached names from an earlier binary never survive. A
// missing plugMain closes the library again, so loaded() and the library's open state agree.
bool PluginLibrary::load(const std::string& path) {
    unload();
    if (!library_.open(path)) {
        error_ = library_.error();
        return false;
    }
    plugMain_ = reinterpret_cast<PlugMainFn>(library_.symbol("plugMain"));
    setLogCallback_ = reinterpret_cast<SetLogCallbackFn>(library_.symbol("SetLogCallback"));
    if (!plugMain_) {
        error_ = path + " exports no plugMain";
        library_.close();
        return false;
    }
    return true;
}

void PluginLibrary::unload() {
    plugMain_ = nullptr;
    setLogCallback_ = nullptr;
    indexByName_.clear();
    namesKnown_ = false;
    library_.close();
}

// With nothing loaded this returns kFFFail packed the same way as a plug-in failure, so callers'
// isFailure checks cover both cases.
kit::FFMixed PluginLibrary::call(uint32_t code, kit::FFMixed input, void* instance) const {
    if (!plugMain_) return mixed(kit::kFFFail);
    return plugMain_(code, input, instance);
}

// The returned pointer points into the plug-in's own memory and is only usable while the binary
// stays loaded.
const kit::PluginInfoStruct* PluginLibrary::info() const {
    const kit::FFMixed r = call(kit::kFnGetInfo);
    if (isFailure(r)) return nullptr;
    return static_cast<const kit::PluginInfoStruct*>(r.PointerValue);
}

const kit::PluginExtendedInfoStruct* PluginLibrary::extendedInfo() const {
    const kit::FFMixed r = call(kit::kFnGetExtendedInfo);
    if (isFailure(r)) return nullptr;
    return static_cast<const kit::PluginExtendedInfoStruct*>(r.PointerValue);
}

std::optional<uint32_t> PluginLibrary::paramCount() const {
    const kit::FFMixed r = call(kit::kFnGetNumParameters);
    if (isFailure(r)) return std::nullopt;
    return r.UIntValue;
}

// A null name pointer is treated like a failure, and a name longer than kMaxNameBytes is cut at
// that bound.
std::optional<std::string> PluginLibrary::paramName(uint32_t index) const {
    const kit::FFMixed r = call(kit::kFnGetParameterName, index);
    if (!r.PointerValue || isFailure(r)) return std::nullopt;
    return boundedString(static_cast<const char*>(r.PointerValue), kMaxNameBytes);
}

std::optional<float> PluginLibrary::paramDefault(uint32_t index) const {
    const kit::FFMixed r = call(kit::kFnGetParameterDefault, index);
    if (isFailure(r)) return std::nullopt;
    return asFloat(r);
}

std::optional<uint32_t> PluginLibrary::paramType(uint32_t index) const {
    const kit::FFMixed r = call(kit::kFnGetParameterType, index);
    if (isFailure(r)) return std::nullopt;
    return r.UIntValue;
}

// The plug-in fills min and max into the record, which starts with the index and zeros. On failure
// no pair is returned, even if the record was partly written.
std::optional<std::pair<float, float>> PluginLibrary::paramRange(uint32_t index) const {
    kit::RangeStruct range{index, 0.0f, 0.0f};
    const kit::FFMixed r = callWith(kit::kFnGetRange, &range);
    if (isFailure(r)) return std::nullopt;
    return std::make_pair(range.min, range.max);
}

std::optional<uint32_t> PluginLibrary::elementCount(uint32_t index, void* instance) const {
    const kit::FFMixed r = call(kit::kFnGetNumElements, index, instance);
    if (isFailure(r)) return std::nullopt;
    return r.UIntValue;
}

std::optional<std::string> PluginLibrary::elementName(uint32_t index, uint32_t element, void* instance) const {
    kit::ElementStruct e{index, element};
    const kit::FFMixed r = callWith(kit::kFnGetElementName, &e, instance);
    if (!r.PointerValue || isFailure(r)) return std::nullopt;
    return boundedString(static_cast<const char*>(r.PointerValue), kMaxNameBytes);
}

std::optional<float> PluginLibrary::elementValue(uint32_t index, uint32_t element, void* instance) const {
    kit::ElementStruct e{index, element};
    const kit::FFMixed r = callWith(kit::kFnGetElementDefault, &e, instance);
    if (isFailure(r)) return std::nullopt;
    return asFloat(r);
}

namespace {

// The buffer holds maxBytes + 1 zeros while the plug-in is told maxBytes, so at least the last
// byte stays zero. strnlen also caps the text: with the default 256, at most 256 characters come
// back.
std::optional<std::string> stringQuery(const PluginLibrary& lib, uint32_t code, uint32_t index, void* instance,
                                       uint32_t maxBytes) {
    std::vector<char> buffer(maxBytes + 1, '\0');
    kit::StringStruct s{index, buffer.data(), maxBytes};
    const kit::FFMixed r = lib.callWith(code, &s, instance);
    if (isFailure(r)) return std::nullopt;
    return std::string(buffer.data(), strnlen(buffer.data(), maxBytes));
}

}  // namespace

std::optional<std::string> PluginLibrary::paramGroup(uint32_t index, void* instance, uint32_t maxBytes) const {
    return stringQuery(*this, kit::kFnGetParameterGroup, index, instance, maxBytes);
}

std::optional<std::string> PluginLibrary::paramDisplayName(uint32_t index, void* instance, uint32_t maxBytes) const {
    return stringQuery(*this, kit::kFnGetParameterDisplayName, index, instance, maxBytes);
}

// The map is built on the first call and kept, which is why it and namesKnown_ are mutable. If the
// count query fails, -1 comes back and namesKnown_ stays false, so the next call tries again.
// Names that fail are skipped, and for a duplicate name emplace keeps the first index.
int PluginLibrary::paramIndex(const std::string& name) const {
    if (!namesKnown_) {
        indexByName_.clear();
        const std::optional<uint32_t> count = paramCount();
        if (!count) return -1;
        for (uint32_t i = 0; i < *count; ++i) {
            if (const auto n = paramName(i)) indexByName_.emplace(*n, static_cast<int>(i));
        }
        namesKnown_ = true;
    }
    const auto it = indexByName_.find(name);
    return it == indexByName_.end() ? -1 : it->second;
}

// A success answer carrying a null pointer is also treated as failure. The returned Instance keeps
// this PluginLibrary's address.
Instance PluginLibrary::instantiate(const kit::ViewportStruct& viewport) const {
    const kit::FFMixed r = callWith(kit::kFnInstantiateGL, &viewport);
    if (isFailure(r) || !r.PointerValue) return Instance();
    return Instance(this, r.PointerValue);
}

// The current instance is de-instantiated before it is overwritten, so it is not lost. The
// source's id is nulled so its destructor does nothing, while library_ is copied and left in
// place.
Instance& Instance::operator=(Instance&& o) noexcept {
    if (this != &o) {
        deinstantiate();
        library_ = o.library_;
        id_ = std::exchange(o.id_, nullptr);
    }
    return *this;
}

kit::FFMixed Instance::call(uint32_t code, kit::FFMixed input) const {
    if (!library_) return mixed(kit::kFFFail);
    return library_->call(code, input, id_);
}

// The double is passed by pointer to a local that lives for the call. The answer is read back as
// its low 32 bits.
uint32_t Instance::setTime(double seconds) const { return callWith(kit::kFnSetTime, &seconds).UIntValue; }

uint32_t Instance::setBeat(float bpm, float barPhase) const {
    kit::BeatStruct beat{bpm, barPhase};
    return callWith(kit::kFnSetBeatInfo, &beat).UIntValue;
}

uint32_t Instance::resize(const kit::ViewportStruct& vp) const { return callWith(kit::kFnResize, &vp).UIntValue; }

// The float travels as its raw bits inside the record, not as a converted integer.
uint32_t Instance::setParam(uint32_t index, float value) const {
    kit::SetParameterStruct s{index, mixedFloat(value)};
    return callWith(kit::kFnSetParameter, &s).UIntValue;
}

// An unknown name returns kFFFail without calling the plug-in.
uint32_t Instance::setParam(const std::string& name, float value) const {
    const int index = library_ ? library_->paramIndex(name) : -1;
    if (index < 0) return kit::kFFFail;
    return setParam(static_cast<uint32_t>(index), value);
}

std::optional<float> Instance::param(uint32_t index) const {
    const kit::FFMixed r = call(kit::kFnGetParameter, index);
    if (isFailure(r)) return std::nullopt;
    return asFloat(r);
}

std::optional<float> Instance::param(const std::string& name) const {
    const int index = library_ ? library_->paramIndex(name) : -1;
    if (index < 0) return std::nullopt;
    return param(static_cast<uint32_t>(index));
}

std::optional<std::string> Instance::paramDisplay(uint32_t index) const {
    const kit::FFMixed r = call(kit::kFnGetParameterDisplay, index);
    if (!r.PointerValue || isFailure(r)) return std::nullopt;
    // A 16-character display text has no terminating zero.
    return boundedString(static_cast<const char*>(r.PointerValue), 16);
}

// Inputs are copied so the plug-in gets non-const pointers to records that live for the whole
// call. With no inputs the pointer array is passed as null.
uint32_t Instance::processFrame(const std::vector<kit::TextureStruct>& inputs, uint32_t hostFbo) const {
    std::vector<kit::TextureStruct> records(inputs);
    std::vector<kit::TextureStruct*> pointers;
    for (auto& r : records) pointers.push_back(&r);
    kit::ProcessOpenGLStruct frame{static_cast<uint32_t>(pointers.size()), pointers.empty() ? nullptr : pointers.data(),
                                   hostFbo};
    return callWith(kit::kFnProcessOpenGL, &frame).UIntValue;
}

// The id is cleared before the call, so a later deinstantiate or the destructor never sends code
// 19 twice for the same id.
uint32_t Instance::deinstantiate() {
    if (!id_ || !library_) return kit::kFFSuccess;
    void* id = std::exchange(id_, nullptr);
    return library_->call(kit::kFnDeinstantiateGL, kit::mixedUInt(0), id).UIntValue;
}

}  // namespace host
