// Random host behaviour: every function code (and unknown ones) with random indices, non-finite and huge
// values, null, stale and foreign instance pointers, frame records with 0 to 2 inputs, bogus texture names,
// padded textures and viewports from 1 x 1 to 4000 x 100 and tall strips, interleaved with valid frames of
// live instances. Every call goes through the CallChecker; every drawn frame lands in a float host
// framebuffer whose pixels are checked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "host/GLCensus.h"
#include "host/PluginHost.h"
#include "host/Texture.h"
#include "host/toolkit/CallChecker.h"
#include "host/toolkit/Figures.h"

namespace fxfuzz {

class Fuzzer {
public:
    // framesPerMille: the share of steps that are valid frames of a live instance. drawPercent: the share of
    // random frame records and instantiations that go ahead in full; the others go with a null input.
    Fuzzer(const host::PluginLibrary& library, uint64_t seed, size_t maxLive, uint32_t framesPerMille,
           uint32_t drawPercent);
    ~Fuzzer();
    Fuzzer(const Fuzzer&) = delete;
    Fuzzer& operator=(const Fuzzer&) = delete;

    // Needs a current GL context: the host's textures and framebuffer. False when they cannot be made.
    bool setUp();
    // One random action: a single call or a valid frame.
    void step();
    // De-instantiates every live instance and counts GL objects left behind.
    void finish();

    const toolkit::Figures& figures() const { return figures_; }

private:
    struct HostSize {
        uint32_t w, h;
    };

    kit::FFMixed call(uint32_t code, kit::FFMixed input, void* instance) {
        return checker_.call(code, input, instance);
    }

    uint32_t pickCode();
    bool inFull() { return rng_() % 100 < drawPercent_; }
    uint32_t pickIndex();
    float pickFloat();
    double pickTime();
    HostSize pickSize();
    void* pickInstance();
    void* liveInstance();
    kit::TextureStruct pickTextureRecord();
    void randomHostState();

    void instantiate();
    void deinstantiate(void* instance);
    void validFrame();
    void randomFrame();
    void frame(void* instance, const kit::ProcessOpenGLStruct& record);
    void anyCall(uint32_t code);
    void changeHostFramebuffer();

    const host::PluginLibrary& library_;
    toolkit::Figures figures_;
    toolkit::CallChecker checker_;
    std::mt19937_64 rng_;
    size_t maxLive_;
    uint32_t framesPerMille_;
    uint32_t drawPercent_;

    std::vector<void*> live_;
    std::vector<void*> stale_;  // de-instantiated: never dereferenced by a sound plug-in
    HostSize hostSize_{64, 48};
    host::HostFramebuffer framebuffer_;
    std::vector<std::unique_ptr<host::InputTexture>> inputs_;  // pictures of several sizes, some padded
    std::vector<uint32_t> notTextures_;  // names that are no texture: deleted, a framebuffer's, a buffer's
    uint32_t otherFramebuffer_ = 0, buffer_ = 0;
    double time_ = 0.0;
    std::optional<host::GLCensus> census_;  // before the first instance
};

}  // namespace fxfuzz
