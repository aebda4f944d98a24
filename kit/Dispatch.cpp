/*
 * Implements the plug-in side of the FFGL entry point: registerPlugin() fills a static record and
 * stores the factory, and dispatch() routes each function code to a handler, turning any exception
 * into failure. A prototype object, made lazily by the factory, answers the parameter questions
 * that come before any instance exists. Host instances are separate objects made by instantiate(),
 * given the prototype's defaults and GL setup, and kept in a list so that calls naming an unlisted
 * pointer fail. All shared state lives in one function-local static.
 */
#include "kit/Dispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/GL.h"

namespace kit {

namespace {

// Process-wide shell state. The host calls plugMain from its render thread only, so no lock.
struct Shell {
    // The info and extended-info blocks are handed to the host by pointer, so they live as long as
    // the process.
    PluginRecord record{};
    PluginFactory factory = nullptr;
    bool registered = false;
    // Made on first need and deleted by kFnDeinitialise; a later question makes a new one.
    Plugin* prototype = nullptr;
    void (*logCallback)(char*) = nullptr;
    // glewInit runs at most once per process, and its outcome is kept even when it failed.
    bool glewTried = false;
    bool glewReady = false;
    std::vector<Plugin*> instances;  // live host instances, to refuse stale or foreign pointers
    char displayText[17] = {};       // shared by all instances, overwritten by the next code 7
};

// A function-local static, built on first use whatever the order of static initialisation.
Shell& shell() {
    static Shell s;
    return s;
}

// A writable empty string with static lifetime for the description and about fields.
char kEmptyText[] = "";

FFMixed fail() { return mixedUInt(kFFFail); }
FFMixed ok() { return mixedUInt(kFFSuccess); }

// Floats travel in the 32-bit mixed value as their raw bits, so 1.0f goes out as 0x3F800000.
FFMixed floatBits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return mixedUInt(bits);
}

float bitsFloat(uint32_t bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Returns the pointer only when it is in the live list, so a deinstantiated or foreign pointer
// gives null and is never dereferenced.
Plugin* liveInstance(void* instance) {
    if (!instance) return nullptr;
    Shell& s = shell();
    auto it = std::find(s.instances.begin(), s.instances.end(), static_cast<Plugin*>(instance));
    return it == s.instances.end() ? nullptr : *it;
}

// A factory that reports failure may still have made an object, which is deleted here; no factory
// means nothing has been registered.
Plugin* createObject() {
    Shell& s = shell();
    if (!s.factory) return nullptr;
    Plugin* obj = nullptr;
    if (s.factory(&obj) == kFFFail) {
        delete obj;
        return nullptr;
    }
    return obj;
}

Plugin* prototype() {
    Shell& s = shell();
    if (!s.prototype) s.prototype = createObject();
    return s.prototype;
}

void destroyPrototype() {
    Shell& s = shell();
    delete s.prototype;
    s.prototype = nullptr;
}

// Codes 31, 35, 36 and 45 answer from the instance, or from the prototype when the host passes none.
Plugin* instanceOrPrototype(void* instance) { return instance ? liveInstance(instance) : prototype(); }

// Copies text without a terminating zero, up to the host's buffer size.
FFMixed copyString(const std::string& text, const StringStruct* out) {
    // A null buffer is accepted only with a zero size, and then nothing is written; longer text is
    // cut, so 10 characters into a 4-byte buffer copies the first 4.
    if (!out || (!out->buffer && out->maxToWrite > 0)) return fail();
    const size_t n = std::min<size_t>(text.size(), out->maxToWrite);
    if (n) std::memcpy(out->buffer, text.data(), n);
    return ok();
}

bool initialiseGlew() {
    Shell& s = shell();
    if (!s.glewTried) {
        s.glewTried = true;
        // glewExperimental has GLEW look up every entry point instead of only those its extension
        // check reports.
        glewExperimental = GL_TRUE;
        s.glewReady = glewInit() == GLEW_OK;
        // Core contexts answer GLEW's extension-string query with an error; leave none behind.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    return s.glewReady;
}

// The prototype supplies the defaults, each new object gets them through setParamValue, GLEW is
// loaded before initGL, and only a fully set-up object is listed and returned as the instance
// pointer. The unique_ptr deletes the object on every failure path; a failed initGL still gets
// deInitGL to undo partial GL setup.
FFMixed instantiate(const ViewportStruct* viewport) {
    Shell& s = shell();
    if (!s.registered || !viewport) return fail();
    Plugin* proto = prototype();
    if (!proto) return fail();
    std::unique_ptr<Plugin> obj(createObject());
    if (!obj) return fail();
    for (uint32_t i = 0; i < proto->paramCount(); ++i) {
        if (!obj->setParamValue(i, proto->param(i)->defaultValue())) return fail();
    }
    if (!initialiseGlew()) return fail();
    if (!obj->initGL(*viewport)) {
        obj->deInitGL();
        return fail();
    }
    s.instances.push_back(obj.get());
    return mixedPointer(obj.release());
}

// A connected object is disconnected first, then removed from the live list so later calls with
// this pointer fail, and only then has its GL objects freed and is deleted.
FFMixed deinstantiate(Plugin* obj) {
    Shell& s = shell();
    if (obj->connected()) obj->setConnected(false);
    s.instances.erase(std::remove(s.instances.begin(), s.instances.end(), obj), s.instances.end());
    obj->deInitGL();
    delete obj;
    return ok();
}

// Setting time is always offered; the input-frame limits come from the prototype and fail without
// one; every other capability is refused.
FFMixed capability(uint32_t cap) {
    Plugin* proto = prototype();
    switch (cap) {
        case kCapSetTime: return mixedUInt(kFFTrue);
        case kCapMinInputFrames: return proto ? mixedUInt(proto->minInputFrames()) : fail();
        case kCapMaxInputFrames: return proto ? mixedUInt(proto->maxInputFrames()) : fail();
        default: return mixedUInt(kFFFalse);
    }
}

// With a null array the host learns how many parameters have pending events; with an array, at
// most numEvents entries are filled, each taking that parameter's events so they are given once,
// and numEvents becomes the count written.
FFMixed paramEvents(Plugin* obj, EventsStruct* events) {
    uint32_t pending = 0;
    for (uint32_t i = 0; i < obj->paramCount(); ++i) {
        if (obj->param(i)->pendingEvents()) ++pending;
    }
    if (!events->events) {
        events->numEvents = pending;
        return ok();
    }
    uint32_t written = 0;
    for (uint32_t i = 0; i < obj->paramCount() && written < events->numEvents; ++i) {
        Param* p = obj->param(i);
        if (!p->pendingEvents()) continue;
        events->events[written].paramNumber = i;
        events->events[written].eventFlags = p->takeEvents();
        ++written;
    }
    events->numEvents = written;
    return ok();
}

// Codes go through three tiers: those that need no instance, parameter descriptions answered by
// the prototype or the given instance, and the rest, which need a live instance.
FFMixed dispatchUnchecked(uint32_t code, FFMixed input, void* instance) {
    Shell& s = shell();
    // Codes that pass an index read it here; the pointer codes read PointerValue instead.
    const uint32_t index = input.UIntValue;
    switch (code) {
        case kFnGetInfo: return s.registered ? mixedPointer(&s.record) : fail();
        case kFnGetExtendedInfo: return s.registered ? mixedPointer(&s.record.extended) : fail();
        // Only the prototype is dropped; live instances wait for their own deinstantiate calls.
        case kFnDeinitialise: destroyPrototype(); return ok();
        case kFnInitialiseV2: return prototype() ? ok() : fail();
        case kFnGetPluginCaps: return capability(index);
        case kFnEnablePluginCap: return fail();
        case kFnGetPluginShortName: return ok();
        // Only input 0 exists and is reported in use; any higher index fails.
        case kFnGetInputStatus: return index < 1 ? mixedUInt(kInputInUse) : fail();
        case kFnGetThumbnail:
            // No thumbnail: the host's struct gets a zero size before the failure is returned.
            if (auto* t = static_cast<ThumbnailStruct*>(input.PointerValue)) t->width = t->height = 0;
            return fail();
        case kFnGetNumFileExtensions:
        case kFnGetNumElementSeparators: return mixedUInt(0);
        case kFnGetFileExtension:
        case kFnGetElementSeparator: return mixedPointer(nullptr);
        case kFnInstantiateGL: return instantiate(static_cast<const ViewportStruct*>(input.PointerValue));
        default: break;
    }

    // Parameter questions answered by the prototype.
    switch (code) {
        case kFnGetNumParameters:
        case kFnGetParameterName:
        case kFnGetParameterDefault:
        case kFnGetParameterType:
        case kFnGetParameterUsage:
        case kFnGetRange:
        case kFnGetParameterGroup: {
            Plugin* proto = prototype();
            // Without a prototype the name query answers with a null pointer and the others with
            // failure.
            if (!proto) return code == kFnGetParameterName ? mixedPointer(nullptr) : fail();
            switch (code) {
                case kFnGetNumParameters: return mixedUInt(static_cast<uint32_t>(proto->paramCount()));
                case kFnGetParameterName: {
                    const Param* p = proto->param(index);
                    // The pointer leads into the prototype's own string, which lasts until
                    // kFnDeinitialise destroys the prototype.
                    return mixedPointer(p ? p->name().c_str() : nullptr);
                }
                case kFnGetParameterDefault: {
                    const Param* p = proto->param(index);
                    return p ? floatBits(p->defaultValue()) : fail();
                }
                case kFnGetParameterType: {
                    const Param* p = proto->param(index);
                    return p ? mixedUInt(p->ffglType()) : fail();
                }
                case kFnGetParameterUsage: return proto->param(index) ? mixedUInt(kParamUsageStandard) : fail();
                case kFnGetRange: {
                    auto* r = static_cast<RangeStruct*>(input.PointerValue);
                    if (!r) return fail();
                    const Param* p = proto->param(r->parameterNumber);
                    // An unknown parameter still succeeds, with the range 0 to 1.
                    r->min = p ? p->minimum() : 0.0f;
                    r->max = p ? p->maximum() : 1.0f;
                    return ok();
                }
                case kFnGetParameterGroup: {
                    auto* str = static_cast<StringStruct*>(input.PointerValue);
                    if (!str) return fail();
                    const Param* p = proto->param(str->index);
                    return p ? copyString(p->group(), str) : fail();
                }
            }
            return fail();
        }
        case kFnGetNumElements:
        case kFnGetElementName:
        case kFnGetElementDefault:
        case kFnGetParamVisibility: {
            // Element queries use the host's instance, whose element values can have been set, and
            // fall back to the prototype when none is passed; a pointer that is not live gives
            // null and fails.
            Plugin* obj = instanceOrPrototype(instance);
            if (!obj) return code == kFnGetElementName ? mixedPointer(nullptr) : fail();
            if (code == kFnGetNumElements) {
                const Param* p = obj->param(index);
                return p ? mixedUInt(static_cast<uint32_t>(p->elementCount())) : fail();
            }
            if (code == kFnGetParamVisibility) return obj->param(index) ? mixedUInt(kFFTrue) : fail();
            const auto* e = static_cast<const ElementStruct*>(input.PointerValue);
            const Param* p = e ? obj->param(e->ParameterNumber) : nullptr;
            // The element index is checked against the count before either array is indexed.
            const bool valid = p && e->ElementNumber < p->elementCount();
            if (code == kFnGetElementName) return mixedPointer(valid ? p->labels()[e->ElementNumber].c_str() : nullptr);
            return valid ? floatBits(p->elementValues()[e->ElementNumber]) : fail();
        }
        default: break;
    }

    // Everything else belongs to a live instance.
    Plugin* obj = liveInstance(instance);
    if (!obj) return fail();
    switch (code) {
        // "%f" always gives six decimals and the copy keeps 16 characters: 0.5 shows as
        // "0.500000", and 1000000000.0 as "1000000000.00000".
        case kFnGetParameterDisplay: {
            const Param* p = obj->param(index);
            if (!p) return fail();
            char text[64];
            std::snprintf(text, sizeof text, "%f", static_cast<double>(p->value()));
            // At most 16 characters, and always terminated for hosts that read it as a C string.
            std::memset(s.displayText, 0, sizeof s.displayText);
            std::memcpy(s.displayText, text, std::min<size_t>(std::strlen(text), 16));
            return mixedPointer(s.displayText);
        }
        case kFnSetParameter: {
            const auto* set = static_cast<const SetParameterStruct*>(input.PointerValue);
            if (!set) return fail();
            // The new value arrives as float bits in the mixed field and is turned back with
            // bitsFloat.
            return obj->setParamValue(set->ParameterNumber, bitsFloat(set->NewParameterValue.UIntValue)) ? ok() : fail();
        }
        case kFnGetParameter: {
            const Param* p = obj->param(index);
            return p ? floatBits(p->value()) : fail();
        }
        case kFnProcessOpenGL: {
            const auto* frame = static_cast<const ProcessOpenGLStruct*>(input.PointerValue);
            if (!frame) return fail();
            // A frame that comes before an explicit connect marks the object connected first.
            if (!obj->connected()) obj->setConnected(true);
            return obj->processOpenGL(*frame) ? ok() : fail();
        }
        case kFnDeinstantiateGL: return deinstantiate(obj);
        case kFnSetTime: {
            // The host time arrives as a pointer to a double.
            const auto* t = static_cast<const double*>(input.PointerValue);
            if (!t) return fail();
            obj->setHostTime(*t);
            return ok();
        }
        case kFnConnect: obj->setConnected(true); return ok();
        case kFnDisconnect: obj->setConnected(false); return ok();
        case kFnResize: {
            const auto* vp = static_cast<const ViewportStruct*>(input.PointerValue);
            if (!vp) return fail();
            obj->setViewport(*vp);
            return ok();
        }
        case kFnSetElementValue: {
            const auto* set = static_cast<const SetElementValueStruct*>(input.PointerValue);
            Param* p = set ? obj->param(set->ParameterNumber) : nullptr;
            // A null struct, an unknown parameter or an element index past the parameter's count
            // fails before anything is written.
            if (!p || set->ElementNumber >= p->elementCount()) return fail();
            p->setElementValue(set->ElementNumber, bitsFloat(set->NewParameterValue.UIntValue));
            return ok();
        }
        case kFnSetBeatInfo: {
            const auto* beat = static_cast<const BeatStruct*>(input.PointerValue);
            if (!beat) return fail();
            obj->setBeatInfo(beat->bpm, beat->barPhase);
            return ok();
        }
        case kFnSetHostInfo: {
            const auto* info = static_cast<const HostInfoStruct*>(input.PointerValue);
            if (!info) return fail();
            obj->setHostInfo(info->name, info->version);
            return ok();
        }
        // The sample rate arrives as the integer value itself, not behind a pointer.
        case kFnSetSampleRate: obj->setSampleRate(index); return ok();
        case kFnGetParamEvents: {
            auto* events = static_cast<EventsStruct*>(input.PointerValue);
            return events ? paramEvents(obj, events) : fail();
        }
        case kFnGetParameterDisplayName: {
            auto* str = static_cast<StringStruct*>(input.PointerValue);
            const Param* p = str ? obj->param(str->index) : nullptr;
            return p ? copyString(p->displayName(), str) : fail();
        }
        default: return fail();  // retired 1.x codes and anything unknown
    }
}

}  // namespace

// Copies the identity into the static record. The ID and the name are copied byte by byte up to
// their field's size, so a field of n bytes keeps at most n characters and, when full, has no
// terminating zero.
void registerPlugin(const PluginIdentity& identity) {
    Shell& s = shell();
    PluginInfoStruct& info = s.record.info;
    info.APIMajorVersion = identity.apiMajor;
    info.APIMinorVersion = identity.apiMinor;
    // Each copy stops after the first terminating zero it copies; the rest stays zero.
    std::memset(info.PluginUniqueID, 0, sizeof info.PluginUniqueID);
    for (size_t i = 0; i < sizeof info.PluginUniqueID; ++i) {
        info.PluginUniqueID[i] = identity.id[i];
        if (!identity.id[i]) break;
    }
    std::memset(info.PluginName, 0, sizeof info.PluginName);
    for (size_t i = 0; i < sizeof info.PluginName; ++i) {
        info.PluginName[i] = identity.name[i];
        if (!identity.name[i]) break;
    }
    info.PluginType = identity.type;
    s.record.extended.PluginMajorVersion = identity.pluginMajor;
    s.record.extended.PluginMinorVersion = identity.pluginMinor;
    s.record.extended.Description = kEmptyText;
    s.record.extended.About = kEmptyText;
    s.record.extended.FreeFrameExtendedDataSize = 0;
    s.record.extended.FreeFrameExtendedDataBlock = nullptr;
    // registered is set last, so info queries only succeed once the record is complete.
    s.factory = identity.factory;
    s.registered = true;
}

// Null until registerPlugin() has run.
const PluginRecord* registeredRecord() { return shell().registered ? &shell().record : nullptr; }

void setLogCallback(void (*callback)(char*)) { shell().logCallback = callback; }

// No exception is let back into the host; any one a handler throws becomes a failure result.
FFMixed dispatch(uint32_t code, FFMixed input, void* instance) {
    try {
        return dispatchUnchecked(code, input, instance);
    } catch (...) {
        return fail();
    }
}

}  // namespace kit
