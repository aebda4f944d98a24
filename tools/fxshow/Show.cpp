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
#include "tools/fxshow/DebrisStats.h"
#include "tools/fxshow/MemoryStats.h"
#include "tools/fxshow/PatternStats.h"

namespace fxshow {

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr uint64_t kCycle = 120 * 60;       // the script repeats every 120 s of show time
constexpr uint64_t kCheckpoint = 5 * 60;    // pictures checked every 5 s
constexpr uint64_t kWalkSteps = 144;        // the disc walks there and back in 2.4 s
constexpr float kTempi[] = {120.0f, 128.0f, 90.0f, 174.0f, 140.0f};
// Triangle periods that divide the cycle, so every cycle ends in the same state.
constexpr double kPeriods[] = {6, 8, 10, 12, 15, 20, 24, 30, 40, 60};
constexpr double kYoungHours = 1.0 / 60.0;  // "minute one"
// The heap in use is the leak check. Resident memory also holds what the allocator cannot hand back: on
// Mesa's software renderer every re-created instance compiles its shaders anew, and the compiler's
// allocations leave the heap in pieces, a few MiB early in the show and less later, with nothing held.
constexpr long kHeapSlackKiB = 4 * 1024;
constexpr long kMemorySlackKiB = 64 * 1024;
constexpr uint32_t kNumbered = 32;                         // memory probes' inputs, red 7 .. 224
constexpr uint32_t kMemoryWidth = 64, kMemoryHeight = 32;  // one pixel column per cell channel and more
constexpr int kMemoryDepth = 2;                            // the memory test effect's echo history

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

void setAge(double hours) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", hours);
#ifdef _WIN32
    _putenv_s("ZI_AGED_CLOCK_HOURS", text);
#else
    setenv("ZI_AGED_CLOCK_HOURS", text, 1);
#endif
}

void clearAge() {
#ifdef _WIN32
    _putenv_s("ZI_AGED_CLOCK_HOURS", "");
#else
    unsetenv("ZI_AGED_CLOCK_HOURS");
#endif
}

double discX(uint64_t step) {
    return 0.5 + 0.3 * std::sin(6.283185307179586 * static_cast<double>(step % kWalkSteps) / kWalkSteps);
}
constexpr double kDiscY = 0.45, kDiscRadius = 0.25;  // in picture heights

bool within(double ratio, double lo, double hi) { return std::isfinite(ratio) && ratio >= lo && ratio <= hi; }

}  // namespace

Show::Show(const host::PluginLibrary& library, const ShowOptions& options, const host::PluginLibrary* memory)
    : library_(library), o_(options), checker_(library, figures_.calls), memory_(memory) {
    if (memory_) memoryChecker_ = std::make_unique<fxfuzz::CallChecker>(*memory_, figures_.calls);
}

Show::~Show() = default;

double Show::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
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
        walk_.push_back(std::move(t));
    }
    host::Picture ramp = host::Picture::filled(W, H, 0, 0, 0, 255);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            uint8_t* px = ramp.at(x, y);
            px[0] = px[1] = px[2] = static_cast<uint8_t>((x + 0.5) * 255.0 / W + 0.5);
        }
    ramp_ = std::make_unique<host::InputTexture>();
    if (!ramp_->create(ramp)) return false;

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
    if (!make(oldPattern_, W, H, o_.ageHours) || !make(oldDebris_, W, H, o_.ageHours)) return false;
    if (memory_) {
        for (uint32_t k = 0; k < kNumbered; ++k) {
            auto t = std::make_unique<host::InputTexture>();
            if (!t->create(host::Picture::filled(32, 32, static_cast<uint8_t>(7 * (k + 1)), 0, 0, 255))) return false;
            numbered_.push_back(std::move(t));
        }
        if (!make(oldMemory_, kMemoryWidth, kMemoryHeight, o_.ageHours, true)) return false;
    }
    return true;
}

bool Show::make(Player& p, uint32_t w, uint32_t h, double ageHours, bool memoryEffect) {
    const kit::ViewportStruct vp{0, 0, w, h};
    if (!o_.hostClock) setAge(ageHours);
    p.memoryEffect = memoryEffect;
    p.id = nullptr;
    const kit::FFMixed r = call(p, kit::kFnInstantiateGL, &vp);
    clearAge();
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
    p.lastSent.assign(memoryEffect ? memory_->paramCount().value_or(0) : params_.size(),
                      std::numeric_limits<float>::quiet_NaN());
    return true;
}

void Show::drop(Player& p) {
    if (p.id) call(p, kit::kFnDeinstantiateGL, nullptr);
    p.id = nullptr;
    p.fb.reset();
}

void Show::resize(Player& p, uint32_t w, uint32_t h) {
    const kit::ViewportStruct vp{0, 0, w, h};
    call(p, kit::kFnResize, &vp);
    p.w = w;
    p.h = h;
    p.fb = std::make_unique<host::HostFramebuffer>();
    p.fb->create(w, h, host::HostFramebuffer::Format::RGBA32F);
}

void Show::setParamIndex(Player& p, uint32_t index, float value) {
    if (index >= p.lastSent.size() || p.lastSent[index] == value) return;
    p.lastSent[index] = value;
    const kit::SetParameterStruct s{index, host::mixedFloat(value)};
    call(p, kit::kFnSetParameter, &s);
}

void Show::setParam(Player& p, const char* name, float value) {
    const int index = (p.memoryEffect ? *memory_ : library_).paramIndex(name);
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
    if (n % 4 == 0) stepOldDebris();
    figures_.showFrames = n + 1;
    figures_.showSeconds = static_cast<double>(n + 1) * kStep;
    figures_.lastHostTime = hostTime_;
}

void Show::stepOldDebris() {
    // Ages the debris of the old probe with the show: one picture per four show steps, 1/15 s apart.
    setParam(oldDebris_, "Scope", 1);
    setParam(oldDebris_, "Material", 11);  // Digital
    setParam(oldDebris_, "Debris", 1.0f);
    setParam(oldDebris_, "Data", 0.0f);
    setParam(oldDebris_, "Render_Scale", 1);
    oldDebris_.hostTime += 4 * kStep;
    oldDebris_.step += 4;
    frame(oldDebris_, *walk_[oldDebris_.step % kWalkSteps], oldDebris_.hostTime, 120.0f);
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

void Show::window() {
    ++figures_.windows;
    patternWindow(1.0f);
    patternWindow(4.0f);
    debrisWindow();
    if (memory_) memoryWindow();
}

namespace {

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

}  // namespace

void Show::patternWindow(float rate) {
    Player young;
    if (!make(young, o_.width, o_.height, kYoungHours)) return;
    young.hostTime = 60.0;
    oldPattern_.hostTime = std::max(oldPattern_.hostTime, hostTime_);
    Player* probes[2] = {&young, &oldPattern_};
    PatternWindow windows[2];
    for (Player* p : probes) patternSettings([&](const char* n, float v) { setParam(*p, n, v); }, rate);
    const int cap = o_.windowPatterns * 40;
    for (int f = 0; f < cap; ++f) {
        for (int k = 0; k < 2; ++k) {
            Player& p = *probes[k];
            const double clock = o_.hostClock ? p.hostTime : wallSeconds();
            if (!frame(p, *ramp_, p.hostTime, 120.0f)) continue;
            p.hostTime += kStep;
            readProbe(p);
            rowOffsets(pixels_, p.w, p.h, offsets_);
            windows[k].add(offsets_, clock);
        }
        if (f > 2 && windows[0].patterns() >= static_cast<size_t>(o_.windowPatterns) &&
            windows[1].patterns() >= static_cast<size_t>(o_.windowPatterns))
            break;
    }
    drop(young);
    const size_t common = std::min(windows[0].patterns(), windows[1].patterns());
    const PatternFigures y = windows[0].figures(common), old = windows[1].figures(common);
    const double expected = rate * 8.0;
    char line[512];
    std::snprintf(line, sizeof line,
                  "t %6.0f s Rate %.0f: young %zu steps %5.1f/s moved %.3f spread %5.2f px variety %5.2f repeats "
                  "%.3f | old %zu steps %5.1f/s moved %.3f spread %5.2f px variety %5.2f repeats %.3f",
                  figures_.showSeconds, rate, y.patterns, y.stepsPerSecond, y.shiftedShare, y.spread, y.rowVariety,
                  y.repeats, old.patterns, old.stepsPerSecond, old.shiftedShare, old.spread, old.rowVariety,
                  old.repeats);
    if (o_.verbose) std::printf("  window %s\n", line);
    auto check = [&](bool ok, const char* what) {
        ++figures_.wearChecks;
        if (!ok) figures_.wear(std::string(what) + " (" + line + ")");
    };
    const size_t wanted = static_cast<size_t>(o_.windowPatterns);
    check(old.patterns >= wanted && y.patterns >= wanted, "too few glitch steps in a window");
    // The host clock is exact; the real-time clock is sampled by pictures, so the young probe is the measure.
    if (o_.hostClock) {
        check(within(old.stepsPerSecond / expected, 0.85, 1.1), "old: glitch steps per second off the Rate");
        check(within(y.stepsPerSecond / expected, 0.85, 1.1), "young: glitch steps per second off the Rate");
    } else {
        check(within(old.stepsPerSecond / std::max(1e-9, y.stepsPerSecond), 0.8, 1.25),
              "old: glitch steps per second differ from the young instance's");
    }
    // Tolerances of five standard errors of the difference (rows of one step are not independent: a slice
    // spans several rows and a block several more, hence the factor 2), and never below 3 % and 15 %.
    const double p = 0.5 * (old.shiftedShare + y.shiftedShare);
    const double n = 0.5 * std::max<double>(1, std::min(old.rowsSeen, y.rowsSeen));
    const double shareTolerance = std::max(0.03, 5.0 * std::sqrt(2.0 * p * (1 - p) / n));
    const double moved = static_cast<double>(std::max<size_t>(1, std::min(old.rowsMoved, y.rowsMoved)));
    const double spreadTolerance = std::max(0.15, 4.5 / std::sqrt(moved));
    check(std::fabs(old.shiftedShare - y.shiftedShare) <= shareTolerance, "share of moved rows differs");
    check(std::fabs(old.spread / std::max(1e-9, y.spread) - 1.0) <= spreadTolerance, "spread of row offsets differs");
    check(old.rowVariety >= 0.75 * y.rowVariety, "fewer distinct offsets per row");
    check(old.repeats <= y.repeats + 0.1, "the pattern repeats itself");
}

void Show::stepProbes(Player* const (&probes)[2], int warm, int measured,
                      const std::vector<std::unique_ptr<host::InputTexture>>& inputs,
                      const std::function<void(int, const Player&)>& add) {
    for (int f = 0; f < warm + measured; ++f) {
        for (int k = 0; k < 2; ++k) {
            Player& p = *probes[k];
            p.step += 1;
            p.hostTime += kStep;
            if (!frame(p, *inputs[p.step % inputs.size()], p.hostTime, 120.0f) || f < warm) continue;
            readProbe(p);
            add(k, p);
        }
    }
}

void Show::debrisWindow() {
    Player young;
    if (!make(young, o_.width, o_.height, kYoungHours)) return;
    young.hostTime = 60.0;
    Player* probes[2] = {&young, &oldDebris_};
    DebrisWindow windows[2];
    for (Player* p : probes) {
        setParam(*p, "Scope", 1);
        setParam(*p, "Material", 11);  // Digital
        setParam(*p, "Debris", 1.0f);
        setParam(*p, "Data", 0.0f);
        setParam(*p, "Render_Scale", 1);
    }
    stepProbes(probes, 60, 240, walk_, [&](int k, const Player& p) {
        windows[k].add(pixels_, p.w, p.h, discX(p.step) * p.w, kDiscY * p.h, (kDiscRadius + 0.1) * p.h);
    });
    drop(young);
    const DebrisFigures y = windows[0].figures(), old = windows[1].figures();
    char line[256];
    std::snprintf(line, sizeof line, "t %6.0f s debris: young share %.4f flicker %.4f | old share %.4f flicker %.4f",
                  figures_.showSeconds, y.share, y.flicker, old.share, old.flicker);
    if (o_.verbose) std::printf("  window %s\n", line);
    auto check = [&](bool ok, const char* what) {
        ++figures_.wearChecks;
        if (!ok) figures_.wear(std::string(what) + " (" + line + ")");
    };
    check(y.share > 0.002, "young: no debris away from the subject");
    check(within(old.share / std::max(1e-9, y.share), 0.4, 2.5), "debris share differs");
    check(within(old.flicker / std::max(1e-9, y.flicker), 0.4, 2.5), "debris flicker differs");
}

void Show::memoryWindow() {
    Player young;
    if (!make(young, kMemoryWidth, kMemoryHeight, kYoungHours, true)) return;
    young.hostTime = 60.0;
    // The effect memory keeps its schedule by the host's time, whatever the clock mode: the old probe sees
    // the show's host time as many hours on as the show's age.
    oldMemory_.hostTime = std::max(oldMemory_.hostTime, o_.ageHours * 3600.0 + hostTime_);
    Player* probes[2] = {&young, &oldMemory_};
    MemoryWindow windows[2];
    for (Player* p : probes) setParam(*p, "Delay", 0.05f);  // a capture every 3 steps of 1/60 s
    constexpr int kMeasured = 200;
    stepProbes(probes, 10, kMeasured, numbered_,
               [&](int k, const Player& p) { windows[k].add(pixels_, p.w, p.h, kMemoryDepth); });
    drop(young);
    const MemoryFigures y = windows[0].figures(), old = windows[1].figures();
    char line[320];
    std::snprintf(line, sizeof line,
                  "t %6.0f s memory: young %zu frames stalls %zu dt %.4f s captures %zu | old %zu frames stalls "
                  "%zu dt %.4f s captures %zu",
                  figures_.showSeconds, y.frames, y.stalls, y.meanDt, y.captures, old.frames, old.stalls, old.meanDt,
                  old.captures);
    if (o_.verbose) std::printf("  window %s\n", line);
    auto check = [&](bool ok, const char* what) {
        ++figures_.wearChecks;
        if (!ok) figures_.wear(std::string(what) + " (" + line + ")");
    };
    check(y.frames == static_cast<size_t>(kMeasured) && old.frames == static_cast<size_t>(kMeasured),
          "memory probe frames failed");
    check(y.stalls == 0 && old.stalls == 0, "the state memory did not advance by one frame");
    check(y.badDt == 0 && old.badDt == 0, "stateDt out of its range");
    check(y.badEchoes == 0 && old.badEchoes == 0, "echoes missing or out of order");
    check(y.captures >= 3 && old.captures >= 3, "too few echo captures");
    check(within(static_cast<double>(old.captures) / std::max<size_t>(1, y.captures), 0.5, 2.0),
          "echo captures differ");
    check(within(old.meanDt / std::max(1e-9, y.meanDt), 0.5, 2.0), "stateDt differs");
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
    drop(oldMemory_);
    numbered_.clear();
    glFinish();
    const host::GLCensus after = host::GLCensus::take();
    if (after != baseCensus_) {
        ++figures_.objectFaults;
        figures_.calls.note("GL objects left after every instance went:\n" + baseCensus_.difference(after));
    }
}

}  // namespace fxshow
