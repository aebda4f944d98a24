// fxview driven by a script under the test's X display: what it saves is what fxrender renders for the same
// parameters and times, a parameter set as the panel sets it changes the picture, and the window shows the
// picture beside the panel. With ZI_UPDATE_DOCS=1 the window's screenshot becomes docs/fxview.png.
#include <gtest/gtest.h>

#if defined(ZI_FXVIEW_PATH) && defined(ZI_FXRENDER_PATH)

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/e2e/ToolRun.h"
#include "host/toolkit/PngFiles.h"

namespace {

namespace fs = std::filesystem;

// Pixels whose channels differ by more than `tolerance`.
size_t differingPixels(const host::Picture& a, const host::Picture& b, int tolerance) {
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

class Fxview : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zi-fxview-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!std::getenv("ZI_KEEP_TEST_FILES")) fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void writeScript(const std::string& text) { std::ofstream(path("script.txt")) << text; }

    fs::path dir_;
};

TEST_F(Fxview, ScriptedSaveMatchesFxrenderAndAParameterChangesThePicture) {
    const std::vector<std::string> settings = {"--size", "320x180", "--start", "2.5", "--param", "Palette=Cyber",
                                               "--param", "Scope=Person", "--param", "Amount=0.8"};
    writeScript("# two frames on from the first, as fxrender's third frame\n"
                "step 2\n"
                "screenshot " + path("window.png") + "\n"
                "save " + path("view.png") + "\n"
                "param Palette=Toxic\n"
                "save " + path("toxic.png") + "\n");
    std::vector<std::string> args = settings;
    args.insert(args.end(), {"--script", path("script.txt"), "--window", "1280x720"});
    const e2e::ToolResult view = e2e::runTool(ZI_FXVIEW_PATH, args, 120);
    ASSERT_EQ(view.exitCode, 0) << view.output;

    args = settings;
    args.insert(args.end(), {"--frames", "3", "--out", path("render"), "--quiet"});
    const e2e::ToolResult render = e2e::runTool(ZI_FXRENDER_PATH, args, 120);
    ASSERT_EQ(render.exitCode, 0) << render.output;

    host::Picture viewed, rendered, toxic, window;
    std::string error;
    ASSERT_TRUE(toolkit::readPng(path("view.png"), &viewed, &error)) << error;
    ASSERT_TRUE(toolkit::readPng(path("render/frame_0002.png"), &rendered, &error)) << error;
    ASSERT_TRUE(toolkit::readPng(path("toxic.png"), &toxic, &error)) << error;
    ASSERT_EQ(viewed.width, 320u);
    ASSERT_EQ(viewed.height, 180u);
    ASSERT_EQ(rendered.width, viewed.width);
    ASSERT_EQ(rendered.height, viewed.height);
    EXPECT_EQ(differingPixels(viewed, rendered, 1), 0u) << "fxview's picture is fxrender's frame 2";
    EXPECT_GT(differingPixels(viewed, toxic, 8), 500u) << "another palette gives other colours";

    // The window: the picture on the left, the panel on the right, both drawn.
    ASSERT_TRUE(toolkit::readPng(path("window.png"), &window, &error)) << error;
    ASSERT_EQ(window.width, 1280u);
    ASSERT_EQ(window.height, 720u);
    auto varied = [&](uint32_t x0, uint32_t x1) {
        const uint8_t* first = window.at(x0, 360);
        for (uint32_t x = x0; x < x1; ++x) {
            for (uint32_t y = 40; y < 700; y += 7) {
                if (std::memcmp(window.at(x, y), first, 3) != 0) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(varied(0, 880)) << "the picture area shows something";
    EXPECT_TRUE(varied(910, 1280)) << "the panel shows its controls";
    if (std::getenv("ZI_UPDATE_DOCS")) fs::copy_file(path("window.png"), ZI_SOURCE_DIR "/docs/fxview.png", fs::copy_options::overwrite_existing);
}

// A script is checked before the window opens: a bad line stops the run with its number; an unknown
// parameter stops it when its turn comes.
TEST_F(Fxview, ScriptMistakesStopWithExitStatus2) {
    struct Case {
        std::string script;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"step 1\nfly away\n", "script.txt:2: cannot do 'fly away'"},
        {"step 1.5\n", "script.txt:1:"},
        {"param Bogus=1\nsave " + path("never.png") + "\n", "unknown parameter 'Bogus'"},
    };
    for (const Case& c : cases) {
        writeScript(c.script);
        const e2e::ToolResult run =
            e2e::runTool(ZI_FXVIEW_PATH, {"--size", "32x18", "--script", path("script.txt")}, 120);
        EXPECT_EQ(run.exitCode, 2) << c.script << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.says << " in\n" << run.output;
    }
    EXPECT_FALSE(fs::exists(path("never.png")));
}

}  // namespace

#endif
