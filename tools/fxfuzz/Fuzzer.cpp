/*
 * Drives a plug-in library with random calls chosen by a seeded 64-bit Mersenne Twister. setUp
 * makes the input textures, names that are not textures, the float host framebuffer and a census
 * of GL objects. Each step then does one of four things: resizes the host framebuffer,
 * instantiates, draws a valid frame, or sends a function code with random arguments. finish ends
 * the live instances, deinitialises the plug-in and compares the census. live_ and stale_ track
 * the instance pointers the plug-in handed out. Every call passes through checker_, which writes
 * to the same figures_, and each frame also gets a pixel check.
 */
#include "tools/fxfuzz/Fuzzer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/toolkit/PixelCheck.h"

namespace fxfuzz {

namespace {

// Host viewports: tiny, odd, wide, the LED strips that once froze a show, and 4000 x 100.
constexpr uint32_t kSizes[][2] = {{1, 1},   {2, 3},   {7, 1},    {16, 16},  {17, 33},  {64, 48},
                                  {97, 55}, {160, 90}, {1, 300}, {300, 1},  {10, 2000}, {4000, 100}};
// Input pictures (width, height, allocated width, allocated height): exact and padded.
constexpr uint32_t kInputs[][4] = {{64, 48, 0, 0}, {97, 55, 128, 64}, {1, 1, 0, 0}, {33, 17, 64, 64}, {160, 90, 0, 0}};

// Codes 0 to 51 are treated as known. pickCode draws below this value 97 times in 100.
constexpr uint32_t kFirstUnknownCode = 52;

}  // namespace

// The declaration order of library_, figures_ and checker_ means figures_ is built before checker_
// takes it. The clamps keep maxLive at least 1, drawPercent at most 100 and framesPerMille at most
// 990. With 990, step's frames take r from 3 to 992, which leaves 7 in 1000 for other calls.
Fuzzer::Fuzzer(const host::PluginLibrary& library, uint64_t seed, size_t maxLive, uint32_t framesPerMille,
               uint32_t drawPercent)
    : library_(library),
      checker_(library, figures_),
      rng_(seed),
      maxLive_(std::max<size_t>(1, maxLive)),
      framesPerMille_(std::min<uint32_t>(framesPerMille, 990)),
      drawPercent_(std::min<uint32_t>(drawPercent, 100)) {}

// Deletes only the two names setUp made; the GL context must still be current here.
Fuzzer::~Fuzzer() {
    if (otherFramebuffer_) glDeleteFramebuffers(1, &otherFramebuffer_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool Fuzzer::setUp() {
    for (const auto& in : kInputs) {
        host::Picture p = host::Picture::filled(in[0], in[1], 0, 0, 0, 0);
        for (uint32_t y = 0; y < in[1]; ++y)
            for (uint32_t x = 0; x < in[0]; ++x) {
                // Premultiplied: a keyed disc with a colour ramp, transparent around it.
                const double dx = (x + 0.5) / in[0] - 0.5, dy = (y + 0.5) / in[1] - 0.5;
                // Pixels inside a disc of radius 0.3 (0.09 is its square) are opaque. Outside it,
                // every pixel with x + y a multiple of 5 gets alpha 128, and the rest are
                // transparent. For example, in 64 x 48, pixel (32, 24) gives dx = 0.0078 and so
                // lies inside the disc.
                const uint8_t a = dx * dx + dy * dy < 0.09 ? 255 : (x + y) % 5 == 0 ? 128 : 0;
                uint8_t* px = p.at(x, y);
                // The colours are premultiplied by scaling with a / 255. For example, with x = 63
                // in a 64-wide picture and a = 128, 63 * 255 / 64 = 251, and then 251 * 128 / 255
                // = 125.
                px[0] = static_cast<uint8_t>((x * 255 / in[0]) * a / 255);
                px[1] = static_cast<uint8_t>((y * 255 / in[1]) * a / 255);
                px[2] = static_cast<uint8_t>(((x * 7 + y * 3) & 255) * a / 255);
                px[3] = a;
            }
        const uint8_t magenta[4] = {255, 0, 255, 255};
        auto t = std::make_unique<host::InputTexture>();
        // If any one input texture fails, setUp fails.
        if (!t->create(p, in[2], in[3], magenta)) return false;
        inputs_.push_back(std::move(t));
    }
    // Names that are not textures: deleted ones, a framebuffer's, a buffer's, far beyond anything made.
    GLuint deleted[3] = {};
    glGenTextures(3, deleted);
    // Generating and deleting at once yields names that are no longer textures.
    glDeleteTextures(3, deleted);
    glGenFramebuffers(1, &otherFramebuffer_);
    // Binding the name once makes it a real framebuffer object rather than a merely reserved name;
    // unbinding restores 0.
    glBindFramebuffer(GL_FRAMEBUFFER, otherFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGenBuffers(1, &buffer_);
    // Binding once makes this name a real buffer object, in the same way.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    notTextures_ = {deleted[0], deleted[1], deleted[2], otherFramebuffer_, buffer_, 4000000u, 0xFFFFFFFFu};
    // The first host framebuffer uses hostSize_'s initial 64 x 48.
    if (!framebuffer_.create(hostSize_.w, hostSize_.h, host::HostFramebuffer::Format::RGBA32F)) return false;
    framebuffer_.bind();
    while (glGetError() != GL_NO_ERROR) {
    }
    // The census is taken after setUp's own textures, framebuffer and buffer exist, so those
    // objects appear in both counts that finish compares.
    census_ = host::GLCensus::take();
    return true;
}

uint32_t Fuzzer::pickCode() {
    const uint32_t r = static_cast<uint32_t>(rng_() % 100);
    // 2 in 100 picks are codes 52 to 251, and 1 in 100 is any 32-bit value.
    if (r < 2) return kFirstUnknownCode + static_cast<uint32_t>(rng_() % 200);  // unknown
    if (r < 3) return static_cast<uint32_t>(rng_());                            // anything
    return static_cast<uint32_t>(rng_() % kFirstUnknownCode);
}

uint32_t Fuzzer::pickIndex() {
    switch (rng_() % 8) {
        // One pick in 8 is any 32-bit value, one in 8 is all ones, and the other 6 fall between 0
        // and 27.
        case 0: return static_cast<uint32_t>(rng_());
        case 1: return 0xFFFFFFFFu;
        default: return static_cast<uint32_t>(rng_() % 28);  // 23 parameters and a few beyond
    }
}

float Fuzzer::pickFloat() {
    switch (rng_() % 14) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        case 3: return FLT_MAX;
        case 4: return -FLT_MAX;
        case 5: return std::numeric_limits<float>::denorm_min();
        case 6: return -0.0f;
        case 7: {
            uint32_t bits = static_cast<uint32_t>(rng_());
            float f = 0.0f;
            // Random bits read as a float can give NaNs, infinities and denormals as well as
            // ordinary values.
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        case 8:
        case 9: return static_cast<float>(rng_() % 13);  // option indices and beyond
        // 4 cases of 14 give an ordinary value between -2 and 5.
        default: return std::uniform_real_distribution<float>(-2.0f, 5.0f)(rng_);
    }
}

double Fuzzer::pickTime() {
    switch (rng_() % 10) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return std::numeric_limits<double>::infinity();
        case 2: return -1e300;
        case 3: return std::uniform_real_distribution<double>(-100.0, 1e7)(rng_);
        // 6 picks in 10 advance the shared clock time_ by less than 0.1 and return the new value.
        // validFrame adds 1/60 to the same clock, so time mostly moves forward.
        default: return time_ += std::uniform_real_distribution<double>(0.0, 0.1)(rng_);  // mostly forwards
    }
}

Fuzzer::HostSize Fuzzer::pickSize() {
    // The sizeof division counts the table's 12 rows.
    const auto& s = kSizes[rng_() % (sizeof kSizes / sizeof kSizes[0])];
    return {s[0], s[1]};
}

// Returns null when no instance is live, and callers pass that null straight on.
void* Fuzzer::liveInstance() { return live_.empty() ? nullptr : live_[rng_() % live_.size()]; }

void* Fuzzer::pickInstance() {
    switch (rng_() % 10) {
        case 0: return nullptr;
        // Falls back to null when nothing has been de-instantiated yet.
        case 1: return stale_.empty() ? nullptr : stale_[rng_() % stale_.size()];
        // These addresses are multiples of 8 from 0x1000 to 0x80FF8.
        case 2: return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + (rng_() % 0x10000) * 8));  // foreign
        // The remaining 7 picks in 10 take a live instance, or null when none is live.
        default: return liveInstance();
    }
}

kit::TextureStruct Fuzzer::pickTextureRecord() {
    const host::InputTexture& in = *inputs_[rng_() % inputs_.size()];
    kit::TextureStruct t = in.record();
    // Half the picks leave the real record untouched.
    switch (rng_() % 8) {
        case 0: t.Handle = notTextures_[rng_() % notTextures_.size()]; break;  // a host bug: no texture
        case 1: t.Handle = 0; break;
        case 2:  // sizes that do not describe the texture: zero, or larger than allocated
            // Width becomes 0, 1 or 2 times itself. The next line works from this new Width, so
            // for Width 97 and factors 2 then 1, Width is 194 and HardwareWidth 97.
            t.Width = static_cast<uint32_t>(rng_() % 3) * t.Width;
            t.HardwareWidth = static_cast<uint32_t>(rng_() % 3) * t.Width / 2;
            break;
        case 3: t.HardwareHeight = t.Height + static_cast<uint32_t>(rng_() % 512); break;  // more padding claimed
        default: break;
    }
    return t;
}

void Fuzzer::randomHostState() {
    // States a host may leave on that keep a valid frame valid over a cleared framebuffer.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    switch (rng_() % 4) {
        case 0:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case 1:
            glEnable(GL_SCISSOR_TEST);
            // The box covers the left half plus one column. For example, at 97 wide it is 49
            // columns by the full height.
            glScissor(0, 0, static_cast<GLsizei>(hostSize_.w / 2 + 1), static_cast<GLsizei>(hostSize_.h));
            break;
        case 2:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT_AND_BACK);  // a plug-in that draws under this host's state draws nothing
            break;
        // One pick in 4 leaves all three states off.
        default: break;
    }
    // Unit 0 stays active: plug-ins return with unit 0 active whatever the host had selected.
}

void Fuzzer::changeHostFramebuffer() {
    HostSize s = pickSize();
    framebuffer_.release();
    // The old framebuffer is released before the new one is made. When the new size fails, 64 x 48
    // is tried instead.
    if (!framebuffer_.create(s.w, s.h, host::HostFramebuffer::Format::RGBA32F)) {
        s = {64, 48};
        framebuffer_.create(s.w, s.h, host::HostFramebuffer::Format::RGBA32F);
    }
    // hostSize_ follows the new framebuffer, so later viewports and pixel checks use its width.
    hostSize_ = s;
    framebuffer_.bind();
}

void Fuzzer::instantiate() {
    // At capacity this ends the oldest instance instead, and makes no new one in the same step.
    if (live_.size() >= maxLive_) {
        deinstantiate(live_.front());
        return;
    }
    kit::ViewportStruct vp{0, 0, hostSize_.w, hostSize_.h};
    // 3 picks in 6 keep the host's size, and the others pass a zero viewport, an offset table
    // size, or 70000 x 3.
    switch (rng_() % 6) {
        case 0: vp = {0, 0, 0, 0}; break;  // and never resized
        case 1: {
            const HostSize s = pickSize();
            vp = {static_cast<uint32_t>(rng_() % 50), static_cast<uint32_t>(rng_() % 50), s.w, s.h};
            break;
        }
        case 2: vp = {0, 0, 70000, 3}; break;
        default: break;
    }
    const kit::FFMixed r = call(kit::kFnInstantiateGL, host::mixed(&vp), nullptr);
    // Only a call that did not fail and returned a non-null pointer counts as a new instance.
    if (!host::isFailure(r) && r.PointerValue) {
        live_.push_back(r.PointerValue);
        // A plug-in may hand out an address it freed before, so that address stops counting as
        // stale once it is live again.
        stale_.erase(std::remove(stale_.begin(), stale_.end(), r.PointerValue), stale_.end());
        ++figures_.instances;
    }
}

void Fuzzer::deinstantiate(void* instance) {
    // The plug-in is called whatever the pointer is, including null, stale or foreign ones.
    const kit::FFMixed r = call(kit::kFnDeinstantiateGL, host::mixed(0u), instance);
    const auto it = std::find(live_.begin(), live_.end(), instance);
    if (it != live_.end() && !host::isFailure(r)) {
        live_.erase(it);
        // Only a live instance whose call succeeded leaves live_. stale_ keeps at most 64 entries,
        // and later ones are dropped once it is full.
        if (stale_.size() < 64) stale_.push_back(instance);
    }
}

void Fuzzer::frame(void* instance, const kit::ProcessOpenGLStruct& record) {
    // Each frame starts from transparent black, so any pixel found afterwards came from the
    // plug-in.
    framebuffer_.clear(0, 0, 0, 0);
    framebuffer_.bind();
    randomHostState();
    // The frame is counted before the call, so frames counts attempts and framesDrawn counts
    // successes.
    ++figures_.frames;
    const kit::FFMixed r = call(kit::kFnProcessOpenGL, host::mixed(&record), instance);
    // The host's own state back to plain before it reads its picture.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // A failed frame gets no pixel check.
    if (host::isFailure(r)) return;
    ++figures_.framesDrawn;
    // Rows are read at hostSize_.w, so the check matches the framebuffer's current size.
    const toolkit::PixelVerdict v = toolkit::checkPixels(framebuffer_.readRGBA32F(), hostSize_.w);
    if (v.invalid) {
        figures_.invalidPixels += v.invalid;
        ++figures_.invalidFrames;
        // figures_.calls already includes this ProcessOpenGL call, so the note names the same
        // number that CallChecker uses.
        figures_.note("call " + std::to_string(figures_.calls) + " (frame " + std::to_string(hostSize_.w) + "x" +
                      std::to_string(hostSize_.h) + "): " + std::to_string(v.invalid) + " invalid pixels, first " +
                      v.first);
    }
}

void Fuzzer::validFrame() {
    void* instance = liveInstance();
    // With no live instance, this step tries an instantiation instead of drawing.
    if (!instance) return instantiate();
    kit::TextureStruct t = inputs_[rng_() % inputs_.size()]->record();
    kit::TextureStruct* inputs[1] = {&t};
    // The clock moves by one 60 Hz frame before SetTime, so the frames of this path always see
    // rising time.
    const double now = time_ += 1.0 / 60.0;
    call(kit::kFnSetTime, host::mixed(&now), instance);
    // The record holds one undistorted input, the host framebuffer's name, and no null pointers.
    frame(instance, {1, inputs, framebuffer_.fbo()});
}

void Fuzzer::randomFrame() {
    kit::TextureStruct records[2] = {pickTextureRecord(), pickTextureRecord()};
    kit::TextureStruct* pointers[2] = {&records[0], &records[1]};
    if (rng_() % 6 == 0) pointers[rng_() % 2] = nullptr;
    // The count is chosen apart from the pointers, so a count of 0 still passes two records and a
    // count of 2 may hit a null entry.
    const uint32_t count = static_cast<uint32_t>(rng_() % 3);
    // One record in 8 passes no pointer array at all.
    kit::ProcessOpenGLStruct record{count, rng_() % 8 == 0 ? nullptr : pointers, framebuffer_.fbo()};
    frame(pickInstance(), record);
}

void Fuzzer::anyCall(uint32_t code) {
    void* instance = pickInstance();
    const bool nullInput = rng_() % 10 == 0;
    switch (code) {
        case kit::kFnGetInfo:
        case kit::kFnGetExtendedInfo: {
            const kit::FFMixed r = call(code, host::mixed(0u), instance);
            if (!host::isFailure(r) && r.PointerValue) {
                // Read the record through: a dangling answer shows under AddressSanitizer.
                volatile uint8_t sum = 0;
                const auto* bytes = static_cast<const uint8_t*>(r.PointerValue);
                // Reads the first 32 bytes of the returned record.
                for (size_t i = 0; i < 32; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
                (void)sum;
            }
            return;
        }
        case kit::kFnGetParameterName:
        case kit::kFnGetParameterDisplay:
        case kit::kFnGetFileExtension: {
            const kit::FFMixed r = call(code, host::mixed(pickIndex()), instance);
            // strnlen stops at 1024 bytes, so a string with no terminator reads at most that far.
            if (!host::isFailure(r) && r.PointerValue) (void)strnlen(static_cast<const char*>(r.PointerValue), 1024);
            return;
        }
        case kit::kFnSetParameter: {
            kit::SetParameterStruct s{pickIndex(), host::mixedFloat(pickFloat())};
            // 3 calls in 4 go to a live instance (or null when none is live) rather than
            // pickInstance's choice.
            void* target = rng_() % 4 ? liveInstance() : instance;
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&s), target);
            return;
        }
        case kit::kFnProcessOpenGL:
            if (nullInput || !inFull()) call(code, host::mixed(nullptr), instance);
            else randomFrame();
            return;
        case kit::kFnInstantiateGL:
            // Compiling programs is the slowest call: keep lifecycles to a share of the run.
            if (rng_() % 64 == 0) {
                if (nullInput || !inFull()) call(code, host::mixed(nullptr), nullptr);
                else instantiate();
            }
            return;
        case kit::kFnDeinstantiateGL: {
            // Mostly null, stale and foreign pointers: a live instance ends here only now and then.
            void* target = rng_() % 64 == 0 ? liveInstance() : instance;
            // Unless 1 in 64 lets it through, a live target is swapped for null here, so
            // deinstantiate then calls with a null instance.
            if (std::find(live_.begin(), live_.end(), target) != live_.end() && rng_() % 64 != 0) target = nullptr;
            deinstantiate(target);
            return;
        }
        case kit::kFnSetTime: {
            const double t = pickTime();
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&t), instance);
            return;
        }
        case kit::kFnResize: {
            const HostSize s = pickSize();
            kit::ViewportStruct vp{0, 0, s.w, s.h};
            // One viewport in 8 is zero-sized.
            if (rng_() % 8 == 0) vp = {0, 0, 0, 0};
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&vp), instance);
            return;
        }
        case kit::kFnGetElementName:
        case kit::kFnGetElementDefault:
        case kit::kFnGetElementSeparator: {
            kit::ElementStruct e{pickIndex(), static_cast<uint32_t>(rng_() % 16)};
            const kit::FFMixed r = call(code, nullInput ? host::mixed(nullptr) : host::mixed(&e), instance);
            if (code == kit::kFnGetElementName && !host::isFailure(r) && r.PointerValue)
                (void)strnlen(static_cast<const char*>(r.PointerValue), 1024);
            return;
        }
        case kit::kFnSetElementValue: {
            kit::SetElementValueStruct s{pickIndex(), static_cast<uint32_t>(rng_() % 16),
                                         host::mixedFloat(pickFloat())};
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&s), instance);
            return;
        }
        case kit::kFnSetBeatInfo: {
            kit::BeatStruct b{pickFloat(), pickFloat()};
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&b), instance);
            return;
        }
        case kit::kFnSetHostInfo: {
            // Each string is null in one call out of 3.
            kit::HostInfoStruct h{rng_() % 3 ? "fxfuzz" : nullptr, rng_() % 3 ? "1.0" : nullptr};
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&h), instance);
            return;
        }
        case kit::kFnGetRange: {
            // Only the index is set; the two range values start at zero.
            kit::RangeStruct r{pickIndex(), 0.0f, 0.0f};
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&r), instance);
            return;
        }
        case kit::kFnGetThumbnail: {
            kit::ThumbnailStruct t{0, 0, nullptr};
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&t), instance);
            return;
        }
        case kit::kFnGetParamEvents: {
            // Asks for the count, or hands over room for a random number of events.
            const uint32_t room = static_cast<uint32_t>(rng_() % 30);
            std::vector<kit::ParamEventStruct> events(room);
            kit::EventsStruct e{room, rng_() % 2 ? events.data() : nullptr};
            // With no room the events pointer is always null; otherwise it is null half the time.
            if (room == 0) e.events = nullptr;
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&e), instance);
            return;
        }
        case kit::kFnGetParameterGroup:
        case kit::kFnGetParameterDisplayName: {
            const uint32_t room = static_cast<uint32_t>(rng_() % 40);
            std::vector<char> buffer(room);
            // room runs from 0 to 39, and with 0 the buffer pointer is null.
            kit::StringStruct s{pickIndex(), room ? buffer.data() : nullptr, room};
            call(code, nullInput ? host::mixed(nullptr) : host::mixed(&s), instance);
            return;
        }
        default:
            // Codes whose input is a number (or nothing), retired and unknown codes: a random number.
            call(code, host::mixed(rng_() % 2 ? pickIndex() : static_cast<uint32_t>(rng_())), instance);
            return;
    }
}

void Fuzzer::step() {
    // r is between 0 and 999. 0 and 1 resize the framebuffer, and 2 instantiates or asks for info.
    // 3 up to 2 + framesPerMille_ draw valid frames, so with 100 that is 3 to 102. Everything left
    // goes to anyCall. Some steps make no call at all, such as a resize, so main counts calls
    // rather than steps.
    const uint32_t r = static_cast<uint32_t>(rng_() % 1000);
    if (r < 2) return changeHostFramebuffer();
    if (r < 3) return inFull() ? instantiate() : anyCall(kit::kFnGetInfo);
    if (r < 3 + framesPerMille_) return validFrame();
    anyCall(pickCode());
}

void Fuzzer::finish() {
    while (!live_.empty()) deinstantiate(live_.front());
    if (!live_.empty()) return;
    // Code 2 drops the prototype; the plug-in then holds nothing.
    call(kit::kFnDeinitialise, host::mixed(0u), nullptr);
    // Without a census there is nothing to compare.
    if (!census_) return;
    const host::GLCensus after = host::GLCensus::take();
    if (after != *census_) {
        const host::GLCensus& b = *census_;
        // The per-kind differences are summed, so they can cancel. For example, one extra texture
        // and one missing buffer sum to 0.
        const int diff = (after.textures - b.textures) + (after.framebuffers - b.framebuffers) +
                         (after.renderbuffers - b.renderbuffers) + (after.buffers - b.buffers) +
                         (after.vertexArrays - b.vertexArrays) + (after.programs - b.programs) +
                         (after.shaders - b.shaders) + (after.samplers - b.samplers) + (after.queries - b.queries);
        // Whenever the census differs, at least 1 object is reported, even when the sum is zero or
        // negative.
        figures_.leakedObjects = static_cast<uint64_t>(std::max(1, diff));
        figures_.note("GL objects left after every instance was gone:\n" + b.difference(after));
    }
}

}  // namespace fxfuzz
