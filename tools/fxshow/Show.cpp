#include "tools/fxshow/Show.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tools/fxfuzz/PixelCheck.h"
#include "tools/fxshow/ClockStats.h"
#include "tools/fxshow/DadiriModel.h"
#include "tools/fxshow/DebrisStats.h"
#include "tools/fxshow/GlyphStats.h"
#include "tools/fxshow/MemoryStats.h"
#include "tools/fxshow/PatternStats.h"
#include "tools/fxshow/VarietyStats.h"

namespace fxshow {

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr uint64_t kCycle = 120 * 60;       // the script repeats every 120 s of show time
constexpr uint64_t kCheckpoint = 5 * 60;    // pictures checked every 5 s
constexpr uint64_t kWalkSteps = 144;        // the disc walks there and back in 2.4 s
constexpr float kTempi[] = {120.0f, 128.0f, 90.0f, 174.0f, 140.0f};
// Triangle periods that divide the cycle, so every cycle ends in the same state.
constexpr double kPeriods[] = {6, 8, 10, 12, 15, 20, 24, 30, 40, 60};
constexpr double kYoungSeconds = 60.0;  // "minute one"
// The heap in use is the leak check. Resident memory also holds what the allocator cannot hand back: on
// Mesa's software renderer every re-created instance compiles its shaders anew, and the compiler's
// allocations leave the heap in pieces, a few MiB early in the show and less later, with nothing held.
constexpr long kHeapSlackKiB = 4 * 1024;
constexpr long kMemorySlackKiB = 64 * 1024;
constexpr uint32_t kNumbered = 32;                         // memory probes' inputs, red 7 .. 224
// One pixel column per cell channel and more; wide and low, so the analysis fields stay small.
constexpr uint32_t kMemoryWidth = 256, kMemoryHeight = 16;
// The debris probes draw at a size of their own: the disc crosses the picture's width in the same time at
// any size, so on a wide show viewport it moves too fast for the motion field and nothing would spawn.
constexpr uint32_t kDebrisWidth = 256, kDebrisHeight = 16;
constexpr int kMemoryDepth = 2;                            // the memory test effect's echo history
constexpr int kMemoryMeasured = 200;
constexpr double kPeriod = 4096.0;      // the wrap of the clock's `time` and of the debris time, seconds
constexpr double kProbeFps = 240.0;     // the clock and glyph probes' frame rate
constexpr int kClockFrames = 48;
constexpr uint32_t kClockWidth = 256, kClockHeight = 16;
// Targets: at most 0.25 ms off in a step of `time`, deltaTime as exact as its reading, and a glyph column at
// most 0.25 px off its path at 2160 rows; the variety of every random choice at least 0.95 of a young one.
constexpr double kMaxStepError = 0.25e-3;
constexpr double kMaxDeltaError = 1e-5;
constexpr double kMaxModelError = 0.25e-3;
constexpr double kMaxGlyphError = 0.25;  // pixels at 2160 rows
constexpr double kMinWearRatio = 0.95;
constexpr double kMaxStateDtError = 1e-4;

// Bytes the heap has handed out and not had back (glibc); 0 where that is not known.
long heapInUseKiB() {
#if defined(__linux__) && defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
    return 0;
#endif
}

// Resident memory after the heap has handed its whole free pages back.
long residentKiB() {
#if defined(__linux__) && defined(__GLIBC__)
    malloc_trim(0);
#endif
#ifdef __linux__
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
#else
    return 0;
#endif
}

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

double discX(uint64_t step) {
    return 0.5 + 0.3 * std::sin(6.283185307179586 * static_cast<double>(step % kWalkSteps) / kWalkSteps);
}
constexpr double kDiscY = 0.45, kDiscRadius = 0.25;  // in picture heights

bool within(double ratio, double lo, double hi) { return std::isfinite(ratio) && ratio >= lo && ratio <= hi; }

// The keyed disc walking there and back, one picture per step of its cycle, at w x h.
bool makeWalk(uint32_t W, uint32_t H, std::vector<std::unique_ptr<host::InputTexture>>& walk) {
    for (uint64_t k = 0; k < kWalkSteps; ++k) {
        host::Picture pic = host::Picture::filled(W, H, 0, 0, 0, 0);
        const double cx = discX(k) * W, cy = kDiscY * H, r = kDiscRadius * H;
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy >= r * r) continue;
                uint8_t* px = pic.at(x, y);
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
    if (last >= 0.0 && last < now) interval = std::clamp(static_cast<float>(now - last), 1.0f / 240.0f, 1.0f / 15.0f);
    last = now;
    return std::fmod(time + interval, 4096.0f);
}

void glyphSettings(const std::function<void(const char*, float)>& set) {
    set("Palette", 3);  // Mono: black tones, white glyphs
    set("Background", 0);
    set("Amount", 0.0f);
    set("Rate", 0.0f);  // the columns scroll; nothing else moves
    set("Split", 0.0f);
    set("Smear", 0.0f);
    set("Data", 1.0f);
    set("Scanlines", 0.0f);
    set("Motion_Mode", 0);
    set("Studio_3D", 0.0f);
    set("Material", 0);
    set("Inertia", 0.0f);
    set("Scope", 0);
    set("Render_Scale", 1);
}

void patternSettings(const std::function<void(const char*, float)>& set, float rate) {
    set("Palette", 3);  // Mono: four greys
    set("Background", 0);
    set("Amount", 1.0f);
    set("Rate", rate);
    set("Split", 0.0f);
    set("Smear", 0.0f);
    set("Data", 0.0f);
    set("Scanlines", 0.0f);
    set("Motion_Mode", 0);
    set("Studio_3D", 0.0f);
    set("Material", 0);
    set("Inertia", 0.0f);
    set("Scope", 0);
    set("Render_Scale", 1);
}

// Debris off the keyed disc with everything of the effect that moves the subject switched off (slices,
// blocks, smear, split, glyphs, inertia, 3D), so whatever is drawn away from the disc is debris.
void debrisSettings(const std::function<void(const char*, float)>& set, float material) {
    set("Scope", 1);
    set("Background", 0);
    set("Material", material);
    set("Debris", 1.0f);
    set("Amount", 0.0f);
    set("Smear", 0.0f);
    set("Split", 0.0f);
    set("Data", 0.0f);
    set("Inertia", 0.0f);
    set("Studio_3D", 0.0f);
    set("Motion_Mode", 0);
    set("Render_Scale", 1);
}

constexpr float kDigital = 11.0f, kNone = 0.0f;

}  // namespace

Show::Show(const host::PluginLibrary& library, const ShowOptions& options, const host::PluginLibrary* memory,
           const host::PluginLibrary* clock)
    : library_(library), o_(options), checker_(library, figures_.calls), memory_(memory), clockLib_(clock) {
    if (memory_) memoryChecker_ = std::make_unique<fxfuzz::CallChecker>(*memory_, figures_.calls);
    if (clockLib_) clockChecker_ = std::make_unique<fxfuzz::CallChecker>(*clockLib_, figures_.calls);
}

Show::~Show() = default;

double Show::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

const host::PluginLibrary& Show::libraryOf(const Player& p) const {
    if (p.kind == Kind::Memory) return *memory_;
    if (p.kind == Kind::Clock) return *clockLib_;
    return library_;
}

kit::FFMixed Show::call(const Player& p, uint32_t code, const void* input) {
    fxfuzz::CallChecker& c = p.kind == Kind::Memory ? *memoryChecker_ : p.kind == Kind::Clock ? *clockChecker_ : checker_;
    return c.call(code, kit::mixedPointer(input), p.id);
}

bool Show::setUp() {
    start_ = std::chrono::steady_clock::now();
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
            px[0] = px[1] = px[2] = static_cast<uint8_t>((x + 0.5) * 255.0 / W + 0.5);
        }
    ramp_ = std::make_unique<host::InputTexture>();
    if (!ramp_->create(ramp)) return false;
    black_ = std::make_unique<host::InputTexture>();
    if (!black_->create(host::Picture::filled(16, 16, 0, 0, 0, 255))) return false;

    // The host composites premultiplied layers; the plug-in must draw with that state and leave it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    while (glGetError() != GL_NO_ERROR) {
    }
    baseCensus_ = host::GLCensus::take();

    players_.resize(static_cast<size_t>(std::clamp(o_.instances, 1, 3)));
    for (Player& p : players_) {
        if (!make(p, W, H, o_.ageHours)) return false;
    }
    // The probes' clocks are held at the times the windows send them.
    if (!make(oldPattern_, W, H, 0, Kind::Effect, true) ||
        !make(oldDebris_, kDebrisWidth, kDebrisHeight, o_.ageHours))
        return false;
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
    p.lastSent.assign(libraryOf(p).paramCount().value_or(0), std::numeric_limits<float>::quiet_NaN());
    return true;
}

void Show::drop(Player& p) {
    if (p.id) call(p, kit::kFnDeinstantiateGL, nullptr);
    p.id = nullptr;
    p.fb.reset();
}

void Show::resize(Player& p, uint32_t w, uint32_t h) {
    if (!p.id) return;
    const kit::ViewportStruct vp{0, 0, w, h};
    call(p, kit::kFnResize, &vp);
    p.w = w;
    p.h = h;
    p.fb = std::make_unique<host::HostFramebuffer>();
    p.fb->create(w, h, host::HostFramebuffer::Format::RGBA32F);
}

void Show::setParamIndex(Player& p, uint32_t index, float value) {
    if (!p.id || index >= p.lastSent.size() || p.lastSent[index] == value) return;
    p.lastSent[index] = value;
    const kit::SetParameterStruct s{index, host::mixedFloat(value)};
    call(p, kit::kFnSetParameter, &s);
}

void Show::setParam(Player& p, const char* name, float value) {
    const int index = libraryOf(p).paramIndex(name);
    if (index >= 0) setParamIndex(p, static_cast<uint32_t>(index), value);
}

bool Show::frame(Player& p, const host::InputTexture& input, double hostTime, float bpm) {
    if (!p.id) return false;
    call(p, kit::kFnSetTime, &hostTime);
    const double bars = hostTime * bpm / 240.0;
    const kit::BeatStruct beat{bpm, static_cast<float>(bars - std::floor(bars))};
    call(p, kit::kFnSetBeatInfo, &beat);
    p.fb->bind();
    p.fb->clear(0, 0, 0, 0);
    kit::TextureStruct record = input.record();
    kit::TextureStruct* records[1] = {&record};
    const kit::ProcessOpenGLStruct f{1, records, p.fb->fbo()};
    const kit::FFMixed r = call(p, kit::kFnProcessOpenGL, &f);
    ++figures_.instanceFrames;
    if (r.UIntValue != kit::kFFSuccess) {
        if (figures_.failedFrames++ == 0) figures_.calls.note("a valid frame answered failure");
        return false;
    }
    ++p.sent;
    if (&p == &oldDebris_) {
        const float next = nextDebrisTime(debrisTime_, debrisLast_, hostTime);
        if (next < debrisTime_) ++debrisWraps_;
        debrisTime_ = next;
    }
    return true;
}

void Show::checkPicture(Player& p, const char* who) {
    pixels_ = p.fb->readRGBA32F();
    ++figures_.pictureChecks;
    const fxfuzz::PixelVerdict v = fxfuzz::checkPixels(pixels_, p.w);
    if (v.invalid) {
        if (figures_.invalidPictures++ < 4) {
            figures_.calls.note(std::string(who) + ": " + std::to_string(v.invalid) + " invalid pixels, first " +
                                v.first);
        }
    }
}

void Show::readProbe(Player& p) {
    pixels_ = p.fb->readRGBA32F();
    ++figures_.pictureChecks;
    const fxfuzz::PixelVerdict v = fxfuzz::checkPixels(pixels_, p.w);
    if (v.invalid && figures_.invalidPictures++ < 4) figures_.calls.note("probe: invalid pixels, " + v.first);
}

void Show::automate(Player& p, size_t which, double u) {
    const bool ranges = (static_cast<uint64_t>(u * 60.0 + 0.5) % 2) == 0;  // automation at 30 Hz
    for (size_t k = 0; k < params_.size(); ++k) {
        const ParamInfo& pi = params_[k];
        float v = pi.def;
        if (pi.type == kit::kParamTypeOption) {
            if (pi.options == 0) continue;
            v = static_cast<float>((static_cast<uint64_t>(u / 5.0) + k + which) % pi.options);
        } else {
            if (!ranges) continue;
            const double period = kPeriods[(k + 3 * which) % (sizeof kPeriods / sizeof kPeriods[0])];
            double x = u / period + 0.13 * static_cast<double>(k) + 0.31 * static_cast<double>(which);
            x -= std::floor(x);
            const double tri = x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
            v = static_cast<float>(pi.lo + (pi.hi - pi.lo) * tri);
        }
        setParamIndex(p, static_cast<uint32_t>(k), v);
    }
}

void Show::showStep(uint64_t n) {
    const double t = static_cast<double>(n) * kStep;
    const uint64_t cycle = n / kCycle, inCycle = n % kCycle;
    if (inCycle == 0 && n > 0) cycleEnd(cycle);
    if (o_.windowEvery > 0 && n % static_cast<uint64_t>(o_.windowEvery * 60.0) == 0) window();

    // The host's time: paused 2 s in every 45, sought back 10 s every 70 s and forward 20 s every 95 s.
    if (std::fmod(t, 45.0) < 43.0) {
        hostTime_ += kStep;
        figures_.hostSecondsSent += kStep;
    }
    if (n > 0 && n % (70 * 60) == 0) hostTime_ = std::max(0.0, hostTime_ - 10.0);
    if (n > 0 && n % (95 * 60) == 0) hostTime_ += 20.0;
    bpm_ = kTempi[(n / (20 * 60)) % (sizeof kTempi / sizeof kTempi[0])];

    const double u = static_cast<double>(inCycle) * kStep;
    if (inCycle == 60 * 60) {
        // One instance made anew each cycle, at the size it had.
        Player& p = players_[cycle % players_.size()];
        const uint32_t w = p.w, h = p.h;
        drop(p);
        make(p, w, h, o_.ageHours);
        ++remakes_;
    }
    constexpr uint32_t kSizes[4][2] = {{2, 2}, {1, 1}, {2, 3}, {5, 1}};  // multiples of the base size / 2
    for (size_t i = 0; i < players_.size(); ++i) {
        Player& p = players_[i];
        if (inCycle % (30 * 60) == 0) {
            const auto& s = kSizes[(inCycle / (30 * 60) + i) % 4];
            const uint32_t w = std::max(16u, o_.width / 2 * s[0]), h = std::max(16u, o_.height / 2 * s[1]);
            if (w != p.w || h != p.h) resize(p, w, h);
        }
        automate(p, i, u);
        frame(p, *walk_[n % kWalkSteps], hostTime_, bpm_);
        if (n % kCheckpoint == kCheckpoint - 1) checkPicture(p, "show instance");
    }
    // The old debris probe's debris time runs at twice the show's pace (1/15 s every other step), so an
    // hour's show crosses its 4096 s wrap; a debris window is made to straddle it.
    if (n % 2 == 0) {
        if (debrisTime_ >= kPeriod - 3.0 && debrisWraps_ == wrapWindowAt_) {
            ++wrapWindowAt_;
            debrisWindow();
        }
        stepOldDebris(4 * kStep);
    }
    if (n % 4 == 0) stepOldMemory();
    figures_.showFrames = n + 1;
    figures_.showSeconds = static_cast<double>(n + 1) * kStep;
    figures_.lastHostTime = hostTime_;
}

void Show::stepOldDebris(double step) {
    debrisSettings([&](const char* n, float v) { setParam(oldDebris_, n, v); }, kDigital);
    oldDebris_.hostTime += step;
    oldDebris_.step += 4;
    frame(oldDebris_, *debrisWalk_[oldDebris_.step % kWalkSteps], oldDebris_.hostTime, 120.0f);
}

void Show::stepOldMemory() {
    // The old memory probes live through the show without a restart: 1/15 s of host time per picture.
    for (Player& m : oldMemory_) {
        m.step += 1;
        m.hostTime += 4 * kStep;
        frame(m, *numbered_[m.step % numbered_.size()], m.hostTime, 120.0f);
    }
}

void Show::cycleEnd(uint64_t cycle) {
    const host::GLCensus census = host::GLCensus::take();
    const long rss = residentKiB();
    const long heap = heapInUseKiB();
    ++figures_.resourceChecks;
    figures_.lastResidentKiB = rss;
    figures_.peakResidentKiB = std::max(figures_.peakResidentKiB, rss);
    figures_.lastHeapKiB = heap;
    if (o_.verbose) {
        std::printf("  cycle %llu at %.0f s: resident %ld KiB, heap in use %ld KiB\n",
                    static_cast<unsigned long long>(cycle), figures_.showSeconds, rss, heap);
    }
    if (!censusTaken_) {
        // The first cycle has made everything the script asks for; from then on nothing may grow.
        firstCensus_ = census;
        figures_.firstResidentKiB = rss;
        figures_.firstHeapKiB = heap;
        censusTaken_ = true;
        return;
    }
    if (census != firstCensus_) {
        if (figures_.objectFaults++ < 3) {
            figures_.calls.note("cycle " + std::to_string(cycle) + ": GL objects changed:\n" +
                                firstCensus_.difference(census));
        }
    }
    if (rss > figures_.firstResidentKiB + kMemorySlackKiB) {
        if (figures_.memoryFaults++ < 3) {
            figures_.calls.note("cycle " + std::to_string(cycle) + ": resident memory " + std::to_string(rss) +
                                " KiB, " + std::to_string(figures_.firstResidentKiB) + " KiB after the first cycle");
        }
    }
    // A leak shows here first: what is allocated and not given back, whatever the pages do.
    if (heap > figures_.firstHeapKiB + kHeapSlackKiB) {
        if (figures_.memoryFaults++ < 3) {
            figures_.calls.note("cycle " + std::to_string(cycle) + ": heap in use " + std::to_string(heap) +
                                " KiB, " + std::to_string(figures_.firstHeapKiB) + " KiB after the first cycle");
        }
    }
}

void Show::wear(bool ok, const std::string& what, const std::string& line) {
    ++figures_.wearChecks;
    if (!ok) figures_.wear(what + " (" + line + ")");
}

std::vector<Show::Age> Show::ages() const {
    std::vector<Age> a;
    a.push_back({"young", kYoungSeconds, false});
    double oldest = 0;
    for (double h : o_.probeAges) {
        char name[32];
        std::snprintf(name, sizeof name, "%gh", h);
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
    if (o_.verbose) std::printf("  window at %.0f s took %.1f s:%s\n", figures_.showSeconds, wallSeconds() - started, times.c_str());
}

void Show::clockWindow() {
    const dadiri::Clock mode = o_.hostClock ? dadiri::Clock::Host : dadiri::Clock::Realtime;
    for (const Age& age : ages()) {
        ClockWindow w(o_.hostClock);
        const double first = age.wrap ? age.seconds - 0.5 * kClockFrames / kProbeFps : age.seconds;
        for (int f = -2; f < kClockFrames; ++f) {
            const double at = first + f / kProbeFps;
            if (!frame(clock_, *black_, at, 120.0f)) continue;
            if (f < 0) continue;  // the first delta spans the jump to this age
            readProbe(clock_);
            w.add(readClock(pixels_, clock_.w, clock_.h), at, dadiri::clockTime(mode, at));
        }
        const ClockFigures& c = w.figures();
        char line[320];
        std::snprintf(line, sizeof line,
                      "t %6.0f s clock %s (%.0f s): %zu frames at 240/s, repeated %zu skipped %zu, step error %.3f ms, "
                      "deltaTime error %.3g ms, model %.3g ms",
                      figures_.showSeconds, age.name.c_str(), first, c.frames, c.repeated, c.skipped,
                      c.maxStepError * 1e3, c.maxDeltaError * 1e3, c.maxModelError * 1e3);
        if (o_.verbose) std::printf("  window %s\n", line);
        wear(c.frames == static_cast<size_t>(kClockFrames), "clock probe frames failed", line);
        wear(c.repeated == 0 && c.skipped == 0, "time repeated or skipped a frame", line);
        wear(c.maxStepError <= kMaxStepError, "time step off by more than 0.25 ms", line);
        wear(c.maxDeltaError <= kMaxDeltaError, "deltaTime off the host's step", line);
        wear(c.maxModelError <= kMaxModelError, "the model of the clock does not follow the plug-in", line);
    }
}

void Show::patternWindow(float rate) {
    Player young;
    if (!make(young, o_.width, o_.height, 0, Kind::Effect, true)) return;
    patternSettings([&](const char* n, float v) { setParam(young, n, v); }, rate);
    patternSettings([&](const char* n, float v) { setParam(oldPattern_, n, v); }, rate);
    const double perSecond = rate * 8.0;
    const int n = o_.windowPatterns;
    // One picture per glitch step, in the middle of the step.
    auto run = [&](Player& p, const Age& age, PatternWindow& w) {
        const double span = n / perSecond;
        const double from = std::floor((age.wrap ? age.seconds - 0.5 * span : age.seconds) * perSecond);
        for (int k = -2; k < n; ++k) {
            const double at = (from + k + 0.5) / perSecond;
            if (!frame(p, *ramp_, at, 120.0f) || k < 0) continue;
            readProbe(p);
            rowOffsets(pixels_, p.w, p.h, offsets_);
            w.add(offsets_, at);
        }
    };
    const std::vector<Age> all = ages();
    PatternWindow youngWindow;
    run(young, all.front(), youngWindow);
    drop(young);
    const PatternFigures y = youngWindow.figures();
    for (size_t a = 1; a < all.size(); ++a) {
        PatternWindow oldWindow;
        run(oldPattern_, all[a], oldWindow);
        const size_t common = std::min(y.patterns, oldWindow.patterns());
        const PatternFigures yc = youngWindow.figures(common), old = oldWindow.figures(common);
        char line[512];
        std::snprintf(line, sizeof line,
                      "t %6.0f s Rate %.0f %s: young %zu steps %5.1f/s moved %.3f spread %5.2f px variety %5.2f "
                      "repeats %.3f | old %zu steps %5.1f/s moved %.3f spread %5.2f px variety %5.2f repeats %.3f",
                      figures_.showSeconds, rate, all[a].name.c_str(), yc.patterns, yc.stepsPerSecond, yc.shiftedShare,
                      yc.spread, yc.rowVariety, yc.repeats, old.patterns, old.stepsPerSecond, old.shiftedShare,
                      old.spread, old.rowVariety, old.repeats);
        if (o_.verbose) std::printf("  window %s\n", line);
        // A step in which every row came out as in the step before counts once: a few per window.
        const size_t wanted = static_cast<size_t>(0.9 * n);
        wear(old.patterns >= wanted && yc.patterns >= wanted, "too few glitch steps in a window", line);
        wear(within(old.stepsPerSecond / perSecond, 0.85, 1.1), "old: glitch steps per second off the Rate", line);
        wear(within(yc.stepsPerSecond / perSecond, 0.85, 1.1), "young: glitch steps per second off the Rate", line);
        // Tolerances of five standard errors of the difference (rows of one step are not independent: a
        // slice spans several rows and a block several more, hence the factor 2), and never below 3 % and
        // 15 %.
        const double p = 0.5 * (old.shiftedShare + yc.shiftedShare);
        const double rows = 0.5 * std::max<double>(1, std::min(old.rowsSeen, yc.rowsSeen));
        const double shareTolerance = std::max(0.03, 5.0 * std::sqrt(2.0 * p * (1 - p) / rows));
        const double moved = static_cast<double>(std::max<size_t>(1, std::min(old.rowsMoved, yc.rowsMoved)));
        const double spreadTolerance = std::max(0.15, 4.5 / std::sqrt(moved));
        wear(std::fabs(old.shiftedShare - yc.shiftedShare) <= shareTolerance, "share of moved rows differs", line);
        wear(std::fabs(old.spread / std::max(1e-9, yc.spread) - 1.0) <= spreadTolerance,
             "spread of row offsets differs", line);
        wear(old.rowVariety >= 0.75 * yc.rowVariety, "fewer distinct offsets per row", line);
        wear(old.repeats <= yc.repeats + 0.1, "the pattern repeats itself", line);
    }
}

void Show::varietyWindow() {
    const dadiri::Clock mode = o_.hostClock ? dadiri::Clock::Host : dadiri::Clock::Realtime;
    const std::vector<Age> all = ages();
    const size_t steps = static_cast<size_t>(o_.varietySteps);
    constexpr int kMaxLag = 256;
    for (float rate : {1.0f, 4.0f}) {
        std::vector<VarietyFigures> young;
        for (Family f : kFamilies) young.push_back(familyVariety(f, mode, all.front().seconds, rate, steps, kMaxLag));
        for (size_t a = 1; a < all.size(); ++a) {
            std::string line;
            char part[200];
            std::snprintf(part, sizeof part, "t %6.0f s variety Rate %.0f %s over %zu steps (distinct layouts old/young",
                          figures_.showSeconds, rate, all[a].name.c_str(), steps);
            line = part;
            std::vector<std::pair<std::string, bool>> checks;
            size_t i = 0;
            for (Family f : kFamilies) {
                const VarietyFigures& y = young[i++];
                double from = all[a].seconds;
                if (all[a].wrap) from -= 0.5 * static_cast<double>(steps) / (rate * 8.0);
                const VarietyFigures old = familyVariety(f, mode, from, rate, steps, kMaxLag);
                const double distinct = old.distinct / std::max(1e-9, y.distinct);
                const double values = old.values / std::max(1e-9, y.values);
                std::snprintf(part, sizeof part, "; %s %.3f/%.3f values %.3f/%.3f", familyName(f), old.distinct,
                              y.distinct, old.values, y.values);
                line += part;
                checks.push_back({std::string(familyName(f)) + ": fewer distinct layouts", distinct >= kMinWearRatio});
                checks.push_back({std::string(familyName(f)) + ": fewer distinct values", values >= kMinWearRatio});
                if (loopsChecked(f)) {
                    const double loops = (1.0 - old.repeat) / std::max(1e-9, 1.0 - y.repeat);
                    std::snprintf(part, sizeof part, " repeat %.3f at %d/%.3f at %d", old.repeat, old.repeatLag,
                                  y.repeat, y.repeatLag);
                    line += part;
                    checks.push_back({std::string(familyName(f)) + ": rows repeat themselves", loops >= kMinWearRatio});
                }
            }
            line += ")";
            if (o_.verbose) std::printf("  window %s\n", line.c_str());
            for (const auto& c : checks) wear(c.second, c.first, line);
        }
    }
}

void Show::glyphWindow() {
    glyphSettings([&](const char* n, float v) { setParam(glyph_, n, v); });
    const auto speed = [](int xc) { return static_cast<double>(dadiri::columnSpeed(static_cast<float>(xc))); };
    const double scale = 2160.0 / glyph_.h;
    GlyphFigures young;
    for (const Age& age : ages()) {
        GlyphWindow w;
        const double first = age.wrap ? age.seconds - 0.5 * (o_.glyphFrames - 1) / kProbeFps : age.seconds;
        for (int f = -1; f < o_.glyphFrames; ++f) {
            const double at = first + f / kProbeFps;
            if (!frame(glyph_, *black_, at, 120.0f) || f < 0) continue;
            readProbe(glyph_);
            w.add(pixels_, glyph_.w, glyph_.h, at, speed);
        }
        const GlyphFigures g = w.figures();
        if (age.name == "young") young = g;
        char line[320];
        std::snprintf(line, sizeof line,
                      "t %6.0f s glyphs %s (%.0f s) %ux%u: %zu columns, %zu moves (%zu lost, %.0f edges each), "
                      "error %.3f px, off path %.3f px (at 2160 rows: %.3f, %.3f)",
                      figures_.showSeconds, age.name.c_str(), first, glyph_.w, glyph_.h, g.columns, g.moves, g.lost,
                      g.meanEdges, g.maxError, g.maxPathError, g.maxError * scale, g.maxPathError * scale);
        if (o_.verbose) std::printf("  window %s\n", line);
        wear(g.columns >= 3 && g.moves >= g.columns * static_cast<size_t>(o_.glyphFrames - 1) / 2,
             "too few glyph columns measured", line);
        wear(g.lost == 0, "a glyph column jumped", line);
        wear(g.maxPathError * scale <= kMaxGlyphError, "a glyph column left its path", line);
        wear(g.maxError * scale <= 2.0 * kMaxGlyphError, "a glyph column's step is off", line);
    }
}

void Show::stepProbes(const std::vector<Player*>& probes, int warm, int measured, double step,
                      const std::vector<std::unique_ptr<host::InputTexture>>& inputs,
                      const std::function<void(int, const Player&)>& add) {
    for (int f = 0; f < warm + measured; ++f) {
        for (size_t k = 0; k < probes.size(); ++k) {
            Player& p = *probes[k];
            p.step += 1;
            p.hostTime += step;
            if (!frame(p, *inputs[p.step % inputs.size()], p.hostTime, 120.0f) || f < warm) continue;
            readProbe(p);
            add(static_cast<int>(k), p);
        }
    }
}

void Show::debrisWindow() {
    Player young, none;
    if (!make(young, kDebrisWidth, kDebrisHeight, 0, Kind::Effect, true)) return;
    if (!make(none, kDebrisWidth, kDebrisHeight, 0, Kind::Effect, true)) {
        drop(young);
        return;
    }
    young.hostTime = kYoungSeconds;
    none.hostTime = kYoungSeconds;
    debrisSettings([&](const char* n, float v) { setParam(young, n, v); }, kDigital);
    debrisSettings([&](const char* n, float v) { setParam(oldDebris_, n, v); }, kDigital);
    debrisSettings([&](const char* n, float v) { setParam(none, n, v); }, kNone);
    const float before = debrisTime_;
    const uint64_t wrapsBefore = debrisWraps_;
    DebrisWindow windows[3];
    std::vector<Player*> probes = {&young, &oldDebris_, &none};
    stepProbes(probes, 60, 240, kStep, debrisWalk_, [&](int k, const Player& p) {
        windows[k].add(pixels_, p.w, p.h, discX(p.step) * p.w, kDiscY * p.h, (kDiscRadius + 0.1) * p.h);
    });
    const bool straddled = debrisWraps_ != wrapsBefore;
    if (straddled) ++figures_.debrisWraps;
    drop(young);
    drop(none);
    const DebrisFigures y = windows[0].figures(), old = windows[1].figures(), base = windows[2].figures();
    char line[320];
    std::snprintf(line, sizeof line,
                  "t %6.0f s debris%s (old debris time %.1f s): young share %.4f flicker %.4f | old share %.4f "
                  "flicker %.4f | None share %.4f flicker %.4f",
                  figures_.showSeconds, straddled ? " across the wrap" : "", before, y.share, y.flicker, old.share,
                  old.flicker, base.share, base.flicker);
    if (o_.verbose) std::printf("  window %s\n", line);
    wear(base.share <= 0.0005 && base.flicker <= 0.0005, "something besides debris away from the subject", line);
    const double ys = y.share - base.share, os = old.share - base.share;
    wear(ys > 0.002, "young: no debris away from the subject", line);
    wear(within(os / std::max(1e-9, ys), 0.4, 2.5), "debris share differs", line);
    wear(within((old.flicker - base.flicker) / std::max(1e-9, y.flicker - base.flicker), 0.4, 2.5),
         "debris flicker differs", line);
}

void Show::memoryWindow() {
    Player young;
    if (!make(young, kMemoryWidth, kMemoryHeight, 0, Kind::Memory, true)) return;
    young.hostTime = kYoungSeconds;
    setParam(young, "Delay", 0.05f);  // a capture every 3 steps of 1/60 s
    std::vector<Player*> probes = {&young};
    for (Player& m : oldMemory_) probes.push_back(&m);
    std::vector<MemoryWindow> windows(probes.size());
    stepProbes(probes, 10, kMemoryMeasured, kStep, numbered_, [&](int k, const Player& p) {
        windows[static_cast<size_t>(k)].add(pixels_, p.w, p.h, kMemoryDepth, static_cast<double>(p.sent), kStep);
    });
    drop(young);
    const MemoryFigures y = windows[0].figures();
    for (size_t i = 1; i < windows.size(); ++i) {
        const MemoryFigures old = windows[i].figures();
        char line[400];
        std::snprintf(line, sizeof line,
                      "t %6.0f s memory %gh (host time %.0f s): young %zu frames stalls %zu restarts %zu dt error %.2g s "
                      "captures %zu | old %zu frames stalls %zu restarts %zu dt error %.2g s captures %zu",
                      figures_.showSeconds, o_.probeAges[i - 1], probes[i]->hostTime, y.frames, y.stalls, y.restarts,
                      y.maxDtError, y.captures, old.frames, old.stalls, old.restarts, old.maxDtError, old.captures);
        if (o_.verbose) std::printf("  window %s\n", line);
        const auto frames = static_cast<size_t>(kMemoryMeasured);
        wear(y.frames == frames && old.frames == frames, "memory probe frames failed", line);
        wear(y.stalls == 0 && old.stalls == 0, "the state memory did not advance by one frame", line);
        wear(y.restarts == 0 && old.restarts == 0, "the state memory restarted", line);
        wear(y.badDt == 0 && old.badDt == 0, "stateDt out of its range", line);
        wear(y.maxDtError <= kMaxStateDtError && old.maxDtError <= kMaxStateDtError, "stateDt off the host's step",
             line);
        wear(y.badEchoes == 0 && old.badEchoes == 0, "echoes missing or out of order", line);
        // Delay 0.05 s at 60 frames per second: a capture every third frame.
        const double expected = kMemoryMeasured / 3.0;
        wear(std::fabs(static_cast<double>(y.captures) - expected) <= 1.0 &&
                 std::fabs(static_cast<double>(old.captures) - expected) <= 1.0,
             "echo captures off one in three frames", line);
    }
}

void Show::run() {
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
    if (steps % kCycle == 0 && steps > 0) cycleEnd(steps / kCycle);
    for (Player& p : players_) drop(p);
    drop(oldPattern_);
    drop(oldDebris_);
    drop(glyph_);
    drop(clock_);
    for (Player& m : oldMemory_) drop(m);
    numbered_.clear();
    glFinish();
    const host::GLCensus after = host::GLCensus::take();
    if (after != baseCensus_) {
        ++figures_.objectFaults;
        figures_.calls.note("GL objects left after every instance went:\n" + baseCensus_.difference(after));
    }
}

}  // namespace fxshow
