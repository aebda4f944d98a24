// The show itself: set-up, the instances and probes and every call to them, the windows' schedule, the run.
#include "tools/fxshow/Show.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "host/toolkit/PixelCheck.h"
#include "tools/fxshow/ShowProbes.h"

namespace fxshow {

namespace {

// A null value removes the variable; on Windows, _putenv_s with an empty value removes it.
void setVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// The keyed disc walking there and back, one picture per step of its cycle, at w x h.
bool makeWalk(uint32_t W, uint32_t H, std::vector<std::unique_ptr<host::InputTexture>>& walk) {
    // Makes kWalkSteps transparent pictures, each with an opaque disc centred at discX(k) x W,
    // kDiscY x H; it stops at the first texture that cannot be made.
    for (uint64_t k = 0; k < kWalkSteps; ++k) {
        host::Picture pic = host::Picture::filled(W, H, 0, 0, 0, 0);
        const double cx = discX(k) * W, cy = kDiscY * H, r = kDiscRadius * H;
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy >= r * r) continue;
                uint8_t* px = pic.at(x, y);
                // Red grows with x and green with y, from 40 towards 240, so the subject is not
                // one flat colour.
                px[0] = static_cast<uint8_t>(40 + 200 * x / W);
                px[1] = static_cast<uint8_t>(40 + 200 * y / H);
                px[2] = 128;
                px[3] = 255;
            }
        auto t = std::make_unique<host::InputTexture>();
        if (!t->create(pic)) return false;
        walk.push_back(std::move(t));
    }
    return true;
}

// The debris time after a debris frame at host time `now`, as the plug-in adds it up: the frame interval
// (1/60 without an earlier frame or when the time did not advance, else the step clamped to [1/240, 1/15])
// added in float, modulo 4096.
float nextDebrisTime(float time, double& last, double now) {
    float interval = 1.0f / 60.0f;
    // With last 10.0 and now 10.5 the step is 0.5, clamped to 1/15; with last below 0 (no frame
    // yet) or not before now, the interval stays 1/60. last moves to now either way.
    if (last >= 0.0 && last < now) interval = std::clamp(static_cast<float>(now - last), 1.0f / 240.0f, 1.0f / 15.0f);
    last = now;
    return std::fmod(time + interval, 4096.0f);
}

// Red 7 x (k + 1) numbers each input, so an echo's red names the frame it captured.
constexpr uint32_t kNumbered = 32;  // memory probes' inputs, red 7 .. 224

}  // namespace

Show::Show(const host::PluginLibrary& library, const ShowOptions& options, const host::PluginLibrary* memory,
           const host::PluginLibrary* clock)
    : library_(library), o_(options), checker_(library, figures_.calls), memory_(memory), clockLib_(clock) {
    // Each library gets its own checker, and all of them note into the same figures_.calls.
    if (memory_) memoryChecker_ = std::make_unique<toolkit::CallChecker>(*memory_, figures_.calls);
    if (clockLib_) clockChecker_ = std::make_unique<toolkit::CallChecker>(*clockLib_, figures_.calls);
}

Show::~Show() = default;

double Show::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

const host::PluginLibrary& Show::libraryOf(const Player& p) const {
    // Memory and Clock players are made only when their library was given, so these pointers are
    // set.
    if (p.kind == Kind::Memory) return *memory_;
    if (p.kind == Kind::Clock) return *clockLib_;
    return library_;
}

kit::FFMixed Show::call(const Player& p, uint32_t code, const void* input) {
    toolkit::CallChecker& c = p.kind == Kind::Memory ? *memoryChecker_ : p.kind == Kind::Clock ? *clockChecker_ : checker_;
    return c.call(code, kit::mixedPointer(input), p.id);
}

bool Show::setUp() {
    start_ = std::chrono::steady_clock::now();
    // A parameter whose query fails takes the fallback: standard type, default 0, and the range
    // ParamInfo starts with.
    const uint32_t count = library_.paramCount().value_or(0);
    for (uint32_t i = 0; i < count; ++i) {
        ParamInfo p;
        p.type = library_.paramType(i).value_or(kit::kParamTypeStandard);
        p.def = library_.paramDefault(i).value_or(0.0f);
        if (auto r = library_.paramRange(i)) {
            p.lo = r->first;
            p.hi = r->second;
        }
        if (p.type == kit::kParamTypeOption) p.options = library_.elementCount(i).value_or(1);
        params_.push_back(p);
    }
    const uint32_t W = o_.width, H = o_.height;
    if (!makeWalk(W, H, walk_) || !makeWalk(kDebrisWidth, kDebrisHeight, debrisWalk_)) return false;
    host::Picture ramp = host::Picture::filled(W, H, 0, 0, 0, 255);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            uint8_t* px = ramp.at(x, y);
            // A grey ramp from left to right: at W = 640, x = 0 gives 0 and x = 639 gives 255.
            px[0] = px[1] = px[2] = static_cast<uint8_t>((x + 0.5) * 255.0 / W + 0.5);
        }
    ramp_ = std::make_unique<host::InputTexture>();
    if (!ramp_->create(ramp)) return false;
    black_ = std::make_unique<host::InputTexture>();
    if (!black_->create(host::Picture::filled(16, 16, 0, 0, 0, 255))) return false;

    // The host composites premultiplied layers; the plug-in must draw with that state and leave it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Clears the GL error flags left pending by the set-up.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Taken after the shared textures and before any instance, so run() can compare what remains
    // once every instance is dropped.
    baseCensus_ = host::GLCensus::take();

    // Makes one to three show instances, whatever the option asks.
    players_.resize(static_cast<size_t>(std::clamp(o_.instances, 1, 3)));
    for (Player& p : players_) {
        if (!make(p, W, H, o_.ageHours)) return false;
    }
    // The probes' clocks are held at the times the windows send them.
    if (!make(oldPattern_, W, H, 0, Kind::Effect, true) ||
        !make(oldDebris_, kDebrisWidth, kDebrisHeight, o_.ageHours))
        return false;
    // The glyph probe exists only when more than one glyph frame is asked for.
    if (o_.glyphFrames > 1 && !make(glyph_, o_.glyphWidth, o_.glyphHeight, 0, Kind::Effect, true)) return false;
    if (clockLib_ && !make(clock_, kClockWidth, kClockHeight, 0, Kind::Clock, true)) return false;
    if (memory_) {
        for (uint32_t k = 0; k < kNumbered; ++k) {
            auto t = std::make_unique<host::InputTexture>();
            if (!t->create(host::Picture::filled(32, 32, static_cast<uint8_t>(7 * (k + 1)), 0, 0, 255))) return false;
            numbered_.push_back(std::move(t));
        }
        oldMemory_.resize(o_.probeAges.size());
        for (size_t i = 0; i < oldMemory_.size(); ++i) {
            Player& m = oldMemory_[i];
            if (!make(m, kMemoryWidth, kMemoryHeight, 0, Kind::Memory, true)) return false;
            setParam(m, "Delay", 0.05f);  // a capture every 3 steps of 1/60 s
            // The effect memory keeps its schedule by the host's time in both clock modes.
            m.hostTime = o_.probeAges[i] * 3600.0;
        }
    }
    return true;
}

bool Show::make(Player& p, uint32_t w, uint32_t h, double ageHours, Kind kind, bool held) {
    const kit::ViewportStruct vp{0, 0, w, h};
    // The aged and held clocks are asked for through the environment, only in the real-time clock
    // mode. The variables are cleared right after the call, so only this instance sees them.
    if (!o_.hostClock && ageHours > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", ageHours);
        setVariable("ZI_AGED_CLOCK_HOURS", text);
    }
    if (!o_.hostClock && held) setVariable("ZI_AGED_CLOCK_HELD", "1");
    p.kind = kind;
    p.id = nullptr;
    p.sent = 0;
    const kit::FFMixed r = call(p, kit::kFnInstantiateGL, &vp);
    setVariable("ZI_AGED_CLOCK_HOURS", nullptr);
    setVariable("ZI_AGED_CLOCK_HELD", nullptr);
    // A failure answer or a null instance counts as a failed frame and ends set-up.
    if (host::isFailure(r) || !r.PointerValue) {
        figures_.calls.note("an instance could not be made");
        ++figures_.failedFrames;
        return false;
    }
    ++figures_.instancesMade;
    p.id = r.PointerValue;
    p.w = w;
    p.h = h;
    p.fb = std::make_unique<host::HostFramebuffer>();
    p.fb->create(w, h, host::HostFramebuffer::Format::RGBA32F);
    // NaN never equals a float, so the first value set for each parameter is always sent.
    p.lastSent.assign(libraryOf(p).paramCount().value_or(0), std::numeric_limits<float>::quiet_NaN());
    return true;
}

void Show::drop(Player& p) {
    // A second drop finds id null and calls nothing.
    if (p.id) call(p, kit::kFnDeinstantiateGL, nullptr);
    p.id = nullptr;
    p.fb.reset();
}

void Show::resize(Player& p, uint32_t w, uint32_t h) {
    if (!p.id) return;
    const kit::ViewportStruct vp{0, 0, w, h};
    // The answer is not checked; the framebuffer is made anew at the new size.
    call(p, kit::kFnResize, &vp);
    p.w = w;
    p.h = h;
    p.fb = std::make_unique<host::HostFramebuffer>();
    p.fb->create(w, h, host::HostFramebuffer::Format::RGBA32F);
}

void Show::setParamIndex(Player& p, uint32_t index, float value) {
    // Skips a player without an instance, an index past its parameters, and a value equal to the
    // last one sent.
    if (!p.id || index >= p.lastSent.size() || p.lastSent[index] == value) return;
    p.lastSent[index] = value;
    const kit::SetParameterStruct s{index, host::mixedFloat(value)};
    call(p, kit::kFnSetParameter, &s);
}

void Show::setParam(Player& p, const char* name, float value) {
    const int index = libraryOf(p).paramIndex(name);
    // An unknown name (index below 0) sends nothing.
    if (index >= 0) setParamIndex(p, static_cast<uint32_t>(index), value);
}

bool Show::frame(Player& p, const host::InputTexture& input, double hostTime, float bpm) {
    if (!p.id) return false;
    call(p, kit::kFnSetTime, &hostTime);
    const double bars = hostTime * bpm / 240.0;
    // Bar phase: 3 s at 120 bpm gives bars = 1.5 and phase 0.5.
    const kit::BeatStruct beat{bpm, static_cast<float>(bars - std::floor(bars))};
    call(p, kit::kFnSetBeatInfo, &beat);
    p.fb->bind();
    // Cleared to transparent, so the picture holds only what this frame drew.
    p.fb->clear(0, 0, 0, 0);
    kit::TextureStruct record = input.record();
    kit::TextureStruct* records[1] = {&record};
    const kit::ProcessOpenGLStruct f{1, records, p.fb->fbo()};
    const kit::FFMixed r = call(p, kit::kFnProcessOpenGL, &f);
    ++figures_.instanceFrames;
    if (r.UIntValue != kit::kFFSuccess) {
        // Every failure counts; only the first is noted.
        if (figures_.failedFrames++ == 0) figures_.calls.note("a valid frame answered failure");
        return false;
    }
    // sent counts only frames that succeeded.
    ++p.sent;
    if (&p == &oldDebris_) {
        // The debris probe's expected time runs alongside the plug-in's; a drop below the last
        // value counts as a wrap.
        const float next = nextDebrisTime(debrisTime_, debrisLast_, hostTime);
        if (next < debrisTime_) ++debrisWraps_;
        debrisTime_ = next;
    }
    return true;
}

void Show::checkPicture(Player& p, const char* who) {
    pixels_ = p.fb->readRGBA32F();
    ++figures_.pictureChecks;
    const toolkit::PixelVerdict v = toolkit::checkPixels(pixels_, p.w);
    if (v.invalid) {
        // Every invalid picture counts; only the first four are noted.
        if (figures_.invalidPictures++ < 4) {
            figures_.calls.note(std::string(who) + ": " + std::to_string(v.invalid) + " invalid pixels, first " +
                                v.first);
        }
    }
}

void Show::readProbe(Player& p) {
    pixels_ = p.fb->readRGBA32F();
    ++figures_.pictureChecks;
    const toolkit::PixelVerdict v = toolkit::checkPixels(pixels_, p.w);
    if (v.invalid && figures_.invalidPictures++ < 4) figures_.calls.note("probe: invalid pixels, " + v.first);
}

void Show::wear(bool ok, const std::string& what, const std::string& line) {
    ++figures_.wearChecks;
    // Every check counts; a failure is recorded with its line.
    if (!ok) figures_.wear(what + " (" + line + ")");
}

std::vector<Show::Age> Show::ages() const {
    std::vector<Age> a;
    a.push_back({"young", kYoungSeconds, false});
    double oldest = 0;
    for (double h : o_.probeAges) {
        char name[32];
        std::snprintf(name, sizeof name, "%gh", h);
        // Each probe age in hours, placed past the current host time and named by %g, such as 2h.
        a.push_back({name, h * 3600.0 + hostTime_, false});
        oldest = std::max(oldest, h * 3600.0);
    }
    // A wrap of the 4096 s period past the oldest age: the windows straddle it.
    a.push_back({"wrap", std::ceil((oldest + 1.0) / kPeriod) * kPeriod, true});
    return a;
}

void Show::window() {
    ++figures_.windows;
    const double started = wallSeconds();
    double mark = started;
    std::string times;
    // Each call appends the wall seconds since the previous mark, so the verbose line shows each
    // stage's own time.
    auto timed = [&](const char* what) {
        const double now = wallSeconds();
        char part[48];
        std::snprintf(part, sizeof part, " %s %.1f s", what, now - mark);
        times += part;
        mark = now;
    };
    if (clockLib_) clockWindow();
    timed("clock");
    patternWindow(1.0f);
    patternWindow(4.0f);
    timed("pattern");
    varietyWindow();
    timed("variety");
    if (glyph_.id) glyphWindow();
    timed("glyphs");
    debrisWindow();
    timed("debris");
    if (memory_) memoryWindow();
    timed("memory");
    // The wrap probe runs only in the first window.
    if (o_.wrapProbe > 0 && figures_.windows == 1) wrapWindow();
    timed("wrap");
    if (o_.verbose) std::printf("  window at %.0f s took %.1f s:%s\n", figures_.showSeconds, wallSeconds() - started, times.c_str());
}

void Show::stepProbes(const std::vector<Player*>& probes, int warm, int measured, double step,
                      const std::vector<std::unique_ptr<host::InputTexture>>& inputs,
                      const std::function<void(int, const Player&)>& add) {
    for (int f = 0; f < warm + measured; ++f) {
        for (size_t k = 0; k < probes.size(); ++k) {
            Player& p = *probes[k];
            p.step += 1;
            p.hostTime += step;
            // Every probe steps once per frame, interleaved with the others, and the input cycles
            // by p.step. Warm frames and failed frames are drawn but not read: warm 2 and measured
            // 3 give 5 frames per probe, of which the last 3 are read.
            if (!frame(p, *inputs[p.step % inputs.size()], p.hostTime, 120.0f) || f < warm) continue;
            readProbe(p);
            add(static_cast<int>(k), p);
        }
    }
}

void Show::run() {
    // 60 steps per show second, rounded: 10.3 s gives 618.
    const uint64_t steps = static_cast<uint64_t>(o_.showSeconds * 60.0 + 0.5);
    double nextProgress = o_.progressEvery;
    for (uint64_t n = 0; n < steps; ++n) {
        showStep(n);
        if (o_.progressEvery > 0 && figures_.showSeconds >= nextProgress) {
            std::fprintf(stderr, "fxshow: %.0f s of show in %.0f s, host time %.1f, faults %llu\n",
                         figures_.showSeconds, wallSeconds(), hostTime_,
                         static_cast<unsigned long long>(figures_.faults()));
            nextProgress += o_.progressEvery;
        }
    }
    if (o_.windowEvery > 0) window();  // and one at the end
    // cycleEnd runs only when the steps fill whole cycles.
    if (steps % kCycle == 0 && steps > 0) cycleEnd(steps / kCycle);
    for (Player& p : players_) drop(p);
    drop(oldPattern_);
    drop(oldDebris_);
    drop(glyph_);
    drop(clock_);
    for (Player& m : oldMemory_) drop(m);
    numbered_.clear();
    // Waits until GL has carried out every command, including the dropped instances' deletions,
    // before the census.
    glFinish();
    const host::GLCensus after = host::GLCensus::take();
    if (after != baseCensus_) {
        ++figures_.objectFaults;
        // Any difference from the census taken in setUp counts as one object fault.
        figures_.calls.note("GL objects left after every instance went:\n" + baseCensus_.difference(after));
    }
}

}  // namespace fxshow
