/*
 * Takes one plug-in binary through a host's life cycle and checks each step against the expected
 * record. The steps are load, identity and parameter table, instantiate, parameter writes, frames
 * at fixed host times and beats, read-back, de-instantiate and de-initialise. Each call that hands
 * GL to the plug-in is bracketed by GL state captures that must match. A census of GL objects
 * taken before instantiating must equal one taken after the instance is gone. One Checker prints
 * every result and counts failures, which decide the return value, and the last frame is saved as
 * a PAM file.
 */
#include "tools/smoke/SmokeRun.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

#include "host/GLCensus.h"
#include "host/GLContext.h"
#include "host/GLState.h"
#include "host/PluginHost.h"
#include "host/Texture.h"
#include "tools/smoke/ExpectedPlugin.h"
#include "tools/smoke/PamFile.h"
#include "tools/smoke/PictureDiff.h"
#include "tools/smoke/SyntheticInput.h"

namespace smoke {

namespace {

// Parameter values of the run: a non-default palette over the source, the 3D relief, the automatic debris
// material, the motion reveal and a half-size effect pass, so most of the pipeline draws something.
struct Setting {
    const char* name;
    float value;
};
// Every option value here stays below its label count in the expected table; for example
// Render_Scale 3 is the last of 4 labels and Material 1 the second of 12.
constexpr Setting kSettings[] = {
    {"Palette", 1.0f},  {"Background", 2.0f},  {"Amount", 0.8f},       {"Studio_3D", 0.25f},
    {"Material", 1.0f}, {"Motion_Mode", 1.0f}, {"Render_Scale", 3.0f},
};

// Host time of frame i in seconds: a steady 60 frames per second, starting away from zero.
double hostTime(uint32_t frame) { return 10.0 + frame / 60.0; }

// Counts messages the plug-in sends through the callback that checkIdentity registers; any message
// at all fails the run.
int gLogMessages = 0;
void countLogMessage(char*) { ++gLogMessages; }

// Shared by every step of one run; failures() after the last check decides runSmoke's result.
class Checker {
public:
    explicit Checker(std::ostream& log) : log_(log) {}

    bool check(bool ok, const std::string& what, const std::string& detail = std::string()) {
        if (!ok) ++failures_;
        return report(ok, what, detail);
    }
    // For checks repeated many times: prints only a failure and counts nothing; the caller folds the
    // results into one check() that stands for all of them.
    bool expect(bool ok, const std::string& what, const std::string& detail = std::string()) {
        // Short-circuits on success, so a passing repeated check prints nothing. On failure report
        // prints the line and returns false.
        return ok || report(ok, what, detail);
    }
    // The host's GL state must come back exactly as it was handed to the plug-in.
    bool expectState(const host::GLState& before, const std::string& call) {
        const host::GLState after = host::GLState::capture();
        return expect(before == after, "host GL state changed by " + call, "\n" + before.difference(after));
    }
    int failures() const { return failures_; }

private:
    bool report(bool ok, const std::string& what, const std::string& detail) {
        log_ << (ok ? "ok   " : "FAIL ") << what;
        if (!ok && !detail.empty()) log_ << ": " << detail;
        log_ << "\n";
        return ok;
    }
    std::ostream& log_;
    int failures_ = 0;
};

// Reads a fixed-size field that may lack a terminator, stopping at the first zero byte or after
// size bytes, whichever comes first.
std::string fixedString(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void checkIdentity(const host::PluginLibrary& lib, const ExpectedPlugin& expected, Checker& c) {
    // The callback is registered before any instance exists, so messages from every later call are
    // counted.
    c.check(lib.setLogCallbackEntry() != nullptr, "SetLogCallback is exported");
    if (lib.setLogCallbackEntry()) lib.setLogCallbackEntry()(&countLogMessage);

    const kit::PluginInfoStruct* info = lib.info();
    // check returns its condition, so a missing record ends the identity checks early after
    // counting one failure.
    if (!c.check(info != nullptr, "information record (code 0)")) return;
    c.check(std::memcmp(info->PluginUniqueID, expected.id, 4) == 0, "plug-in id is " + std::string(expected.id),
            fixedString(info->PluginUniqueID, 4));
    // The name field is zero-padded to its 16 bytes.
    char name[16] = {};
    // Builds the expected 16 bytes: the name cut to 16 and zero-filled, so the 10-character "Viz
    // Dadiri" is followed by six zero bytes.
    std::memcpy(name, expected.name, strnlen(expected.name, sizeof name));
    c.check(std::memcmp(info->PluginName, name, sizeof name) == 0, "plug-in name is " + std::string(expected.name),
            fixedString(info->PluginName, 16));
    c.check(info->PluginType == expected.type, "plug-in type", std::to_string(info->PluginType));
    c.check(info->APIMajorVersion == expected.apiMajor && info->APIMinorVersion == expected.apiMinor, "FFGL API version",
            std::to_string(info->APIMajorVersion) + "." + std::to_string(info->APIMinorVersion));

    const kit::PluginExtendedInfoStruct* ext = lib.extendedInfo();
    if (!c.check(ext != nullptr, "extended information record (code 13)")) return;
    c.check(ext->PluginMajorVersion == expected.versionMajor && ext->PluginMinorVersion == expected.versionMinor,
            "plug-in version",
            std::to_string(ext->PluginMajorVersion) + "." + std::to_string(ext->PluginMinorVersion));
}

void checkParams(const host::PluginLibrary& lib, const ExpectedPlugin& expected, Checker& c) {
    const std::optional<uint32_t> count = lib.paramCount();
    // A wrong or failed count stops here, because the loop indexes the expected table by the
    // reported count.
    if (!c.check(count && *count == expected.params.size(),
                 "parameter count is " + std::to_string(expected.params.size()),
                 count ? std::to_string(*count) : "failed")) {
        return;
    }
    bool all = true;
    for (uint32_t i = 0; i < *count; ++i) {
        const ExpectedParam& e = expected.params[i];
        const std::string label = "parameter " + std::to_string(i) + " " + e.name;
        std::string problems;
        const auto name = lib.paramName(i);
        if (!name || *name != e.name) problems += " name '" + name.value_or("<none>") + "'";
        const auto type = lib.paramType(i);
        if (!type || *type != e.type) problems += " type " + (type ? std::to_string(*type) : "<failed>");
        const auto def = lib.paramDefault(i);
        // Defaults and range ends are compared within 1e-6, which tolerates rounding of values
        // such as 0.92.
        if (!def || std::fabs(*def - e.defaultValue) > 1e-6f) {
            problems += " default " + (def ? std::to_string(*def) : "<failed>");
        }
        // Range parameters are checked for their limits, and every other type for its label count.
        if (e.type == kit::kParamTypeStandard) {
            const auto range = lib.paramRange(i);
            if (!range || std::fabs(range->first - e.minimum) > 1e-6f || std::fabs(range->second - e.maximum) > 1e-6f) {
                problems += " range " + (range ? std::to_string(range->first) + ".." + std::to_string(range->second)
                                               : std::string("<failed>"));
            }
        } else {
            const auto elements = lib.elementCount(i);
            if (!elements || *elements != e.elements) {
                problems += " elements " + (elements ? std::to_string(*elements) : "<failed>");
            }
        }
        // Every mismatch of one parameter goes on a single failure line, e.g. " name 'X' type 11".
        // The fold below counts one failure for the whole table.
        all &= c.expect(problems.empty(), label, problems);
    }
    c.check(all, "every parameter's name, type, default and range or labels");
}

}  // namespace

bool runSmoke(const SmokeOptions& options, std::ostream& log) {
    Checker c(log);
    const ExpectedPlugin& expected = expectedZizEdovov();

    host::GLContext gl;
    if (!c.check(gl.create(4, 1), "GL 4.1 core context")) return false;
    log << "     GL " << reinterpret_cast<const char*>(glGetString(GL_VERSION)) << " on "
        << reinterpret_cast<const char*>(glGetString(GL_RENDERER)) << "\n";

    host::PluginLibrary lib;
    if (!c.check(lib.load(options.pluginPath), "load " + options.pluginPath, lib.error())) return false;
    checkIdentity(lib, expected, c);
    checkParams(lib, expected, c);

    const uint32_t w = options.width, h = options.height;
    host::HostFramebuffer framebuffer;
    if (!c.check(framebuffer.create(w, h), "host framebuffer")) return false;
    framebuffer.bind();
    // Taken after the host framebuffer exists. The input texture is released before the second
    // census, so only GL objects the plug-in creates and keeps would differ.
    const host::GLCensus objectsBefore = host::GLCensus::take();

    host::Picture last;
    {
        const kit::ViewportStruct viewport{0, 0, w, h};
        host::GLState state = host::GLState::capture();
        host::Instance instance = lib.instantiate(viewport);
        const bool stateKept = c.expectState(state, "instantiate");
        // A failed instantiate ends the run, since every later step needs the instance.
        if (!c.check(instance.valid() && stateKept, "instantiate (code 18), host GL state kept")) return false;

        bool settingsOk = true;
        for (const Setting& s : kSettings) {
            const bool set = instance.setParam(s.name, s.value) == kit::kFFSuccess;
            const std::optional<float> value = instance.param(s.name);
            // The value read back must equal the written float exactly.
            settingsOk &= c.expect(set && value && *value == s.value, std::string("set ") + s.name);
        }
        c.check(settingsOk, "parameters set and read back (codes 8, 9)");

        host::InputTexture input;
        bool framesOk = true, statesKept = true;
        for (uint32_t i = 0; i < options.frames; ++i) {
            const std::string frame = "frame " + std::to_string(i);
            framesOk &= c.expect(input.create(syntheticFrame(w, h, i)), frame + " input texture");
            framesOk &= c.expect(instance.setTime(hostTime(i)) == kit::kFFSuccess, frame + " host time (code 20)");
            // The beat phase steps by an eighth per frame and wraps every 8 frames: frame 9 sends
            // 120 BPM with phase 0.125.
            framesOk &= c.expect(instance.setBeat(120.0f, static_cast<float>(i % 8) / 8.0f) == kit::kFFSuccess,
                                 frame + " beat (code 38)");
            framebuffer.bind();
            // Cleared to transparent black, so alpha in the last frame shows only what the plug-in
            // drew in it.
            framebuffer.clear(0.0f, 0.0f, 0.0f, 0.0f);
            // Captured after the host's own bind and clear, so the comparison covers only the
            // plug-in's call.
            state = host::GLState::capture();
            const uint32_t result = instance.processFrame(input.record(), framebuffer.fbo());
            framesOk &= c.expect(result == kit::kFFSuccess, frame + " (code 17)", "answered " + std::to_string(result));
            statesKept &= c.expectState(state, frame);
        }
        c.check(framesOk, std::to_string(options.frames) + " frames at fixed host times (codes 20, 38, 17)");
        c.check(statesKept, "host GL state kept by every frame");

        last.width = w;
        last.height = h;
        // The last frame's pixels are read before de-instantiate is called.
        last.rgba = framebuffer.readRGBA8();

        state = host::GLState::capture();
        const uint32_t result = instance.deinstantiate();
        const bool kept = c.expectState(state, "de-instantiate");
        c.check(result == kit::kFFSuccess && kept, "de-instantiate (code 19), host GL state kept",
                "answered " + std::to_string(result));
        // Released inside the scope so the host's input texture is gone before the second census.
        input.release();
    }
    const host::GLCensus objectsAfter = host::GLCensus::take();
    c.check(objectsBefore == objectsAfter, "no GL object left behind", "\n" + objectsBefore.difference(objectsAfter));

    // A raw call by function code, made once the instance is gone.
    c.check(lib.call(kit::kFnDeinitialise).UIntValue == kit::kFFSuccess, "de-initialise (code 2)");
    c.check(gLogMessages == 0, "nothing written through the log callback", std::to_string(gLogMessages) + " messages");
    // More than 10% of pixels must have non-zero alpha.
    c.check(coveredShare(last) > 0.1, "the plug-in drew into the host framebuffer");

    std::string error;
    // The picture is written even when earlier checks failed, so it can be inspected.
    c.check(writePam(options.outputPath, last, &error), "wrote " + options.outputPath, error);
    framebuffer.release();
    lib.unload();

    log << (c.failures() == 0 ? "smoke: all checks passed\n" : "smoke: " + std::to_string(c.failures()) + " checks failed\n");
    return c.failures() == 0;
}

}  // namespace smoke
