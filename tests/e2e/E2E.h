// Shared pieces of the end-to-end tests: the built binaries loaded through host/, a GL fixture, and
// re-running this test binary as a child process for behaviour decided once per process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/GLContext.h"
#include "host/GLState.h"
#include "host/PluginHost.h"
#include "host/Texture.h"

namespace e2e {

// The binaries under test, loaded once per process and kept (never unloaded) so that every test sees one
// library, as a host that loads a plug-in once. Null with a failure recorded when loading failed.
host::PluginLibrary* dadiri();
host::PluginLibrary* testFx();
host::PluginLibrary* memoryFx();  // every effect-memory service on
host::PluginLibrary* hookFx();    // the framework's hooks, used as an effect may and a little carelessly

// Every effect binary the build makes under effects/ (the shipped effect, the example effect, each one-file
// effect), written by tests/CMakeLists.txt: their host contract is the framework's, and a test parametrised
// over this table runs it for each, so a new effect joins with nothing written outside its folder.
struct EffectBinary {
    const char* name;  // the binary's name, e.g. ZizEdovov
    const char* path;
};
inline constexpr EffectBinary kEffectBinaries[] = {
#include "EffectBinaries.inc"
};
// The binary of row i, loaded once (the shipped one is dadiri()).
host::PluginLibrary* effectLibrary(size_t i);
inline std::string effectBinaryName(const ::testing::TestParamInfo<size_t>& info) {
    return kEffectBinaries[info.param].name;
}

// A hidden 4.1 core context, current for the test. Instances declared in a derived fixture are destroyed
// (code 19) before it.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    host::GLContext context_;
};

// One live ZizEdovov instance on a 64 x 48 viewport, for questions asked of an instance.
class DadiriInstanceTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        lib_ = dadiri();
        ASSERT_NE(lib_, nullptr);
        inst_ = lib_->instantiate({0, 0, 64, 48});
        ASSERT_TRUE(inst_.valid());
    }
    host::PluginLibrary* lib_ = nullptr;
    host::Instance inst_;
};

// A plain 2x2-cell test picture: premultiplied, opaque, with a distinct colour per quadrant and a ramp.
host::Picture testPicture(uint32_t width, uint32_t height);

// Reads one pixel of an RGBA8 or float read-back (row 0 at the bottom).
inline const uint8_t* pixel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
}
inline const float* pixel(const std::vector<float>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
}

// --- child processes -------------------------------------------------------------------------------

// True in a process started by runChild.
bool inChild();

struct EnvChange {
    std::string name;
    std::optional<std::string> value;  // nullopt: removed from the child's environment
};

struct ChildResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output; // standard output and error together
    bool passed(const std::string& testName) const;
};

// Runs this test binary again with --gtest_filter=<testName> and the environment changed as given.
ChildResult runChild(const std::string& testName, const std::vector<EnvChange>& env);

}  // namespace e2e

// Tests that only make sense as the first thing a fresh process does skip themselves unless a parent
// test started them.
#define ZI_CHILD_ONLY()                                                                  \
    do {                                                                                 \
        if (!::e2e::inChild()) GTEST_SKIP() << "runs in a child process of its parent test"; \
    } while (0)

// Runs a child test and reports its output when it did not pass.
#define ZI_EXPECT_CHILD_PASSES(testName, ...)                                          \
    do {                                                                               \
        const ::e2e::ChildResult zi_child_ = ::e2e::runChild(testName, __VA_ARGS__);   \
        EXPECT_TRUE(zi_child_.passed(testName))                                        \
            << "child " << testName << " exited with " << zi_child_.exitCode << ":\n"  \
            << zi_child_.output;                                                       \
    } while (0)
