// fxrender with video files: a clip in, a clip out, through the built plug-in. The clips are made here with
// FFmpeg's libraries: tiny, with uneven frame times, sound, and one with alpha.
#include <gtest/gtest.h>

#if ZI_WITH_VIDEO && defined(ZI_FXRENDER_PATH)

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/ClipFiles.h"
#include "tests/e2e/ToolRun.h"
#include "host/toolkit/VideoReader.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kW = 64, kH = 36;
// The key of the alpha clip: opaque inside this rectangle (in pixels from the top left), clear outside.
constexpr uint32_t kKeyX0 = 20, kKeyX1 = 44, kKeyY0 = 8, kKeyY1 = 28;

// Opaque frames: a diagonal ramp with a bar that moves with n.
std::vector<uint8_t> rampPicture(uint32_t n) {
    std::vector<uint8_t> p(kW * kH * 4);
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            uint8_t* px = &p[(y * kW + x) * 4];
            const bool bar = (x + 64 - 6 * n) % 64 < 8;
            px[0] = static_cast<uint8_t>(bar ? 240 : x * 3);
            px[1] = static_cast<uint8_t>(y * 6);
            px[2] = static_cast<uint8_t>(bar ? 40 : 160);
            px[3] = 255;
        }
    }
    return p;
}

// A keyed subject: a textured grey block, and bright green where the alpha is 0 (seen only if alpha is lost).
std::vector<uint8_t> keyedPicture(uint32_t n) {
    std::vector<uint8_t> p(kW * kH * 4);
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            uint8_t* px = &p[(y * kW + x) * 4];
            const bool inside = x >= kKeyX0 && x < kKeyX1 && y >= kKeyY0 && y < kKeyY1;
            const uint8_t grey = static_cast<uint8_t>(90 + ((x + y + n) % 4) * 30);
            px[0] = inside ? grey : 0;
            px[1] = inside ? grey : 255;
            px[2] = inside ? grey : 0;
            px[3] = inside ? 255 : 0;
        }
    }
    return p;
}

class FxrenderVideo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zi-fxrender-video-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!std::getenv("ZI_KEEP_TEST_FILES")) fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    e2e::ToolResult fxrender(std::vector<std::string> args) {
        args.push_back("--quiet");
        return e2e::runTool(ZI_FXRENDER_PATH, args);
    }

    fs::path dir_;
};

// Uneven frame times, sound: every frame comes back at its own time and size, and the sound unchanged.
TEST_F(FxrenderVideo, ClipRoundTripKeepsFramesTimesSizeAndSound) {
    e2e::ClipSpec spec;
    spec.frameMs = {0, 40, 80, 160, 200, 290, 330, 400};  // a variable frame rate
    spec.audioSeconds = 0.44;
    spec.picture = rampPicture;
    std::string error;
    ASSERT_TRUE(e2e::makeClip(path("in.mkv"), spec, &error)) << error;
    const e2e::ClipInfo in = e2e::probeClip(path("in.mkv"));
    ASSERT_EQ(in.frameSeconds.size(), spec.frameMs.size());
    ASSERT_EQ(in.audioCodec, "aac");

    const e2e::ToolResult run = fxrender({"--source", path("in.mkv"), "--out", path("out.mp4"), "--param", "Amount=0.8"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(path("out.mp4.partial")));
    const e2e::ClipInfo out = e2e::probeClip(path("out.mp4"));
    ASSERT_TRUE(out.opened);
    EXPECT_EQ(out.videoCodec, "h264");
    EXPECT_EQ(out.width, kW);
    EXPECT_EQ(out.height, kH);
    // Times from the file's start; the sound's encoder delay starts the file a little before the first frame.
    ASSERT_EQ(out.frameSeconds.size(), spec.frameMs.size()) << run.output;
    for (size_t i = 0; i < spec.frameMs.size(); ++i) {
        EXPECT_NEAR(out.frameSeconds[i], in.frameSeconds[i], 0.0005) << "frame " << i;
        EXPECT_NEAR(out.frameSeconds[i] - out.frameSeconds[0], spec.frameMs[i] / 1000.0, 0.0005) << "frame " << i;
    }
    EXPECT_EQ(out.audioCodec, "aac");
    EXPECT_EQ(out.audioPackets, in.audioPackets);
    EXPECT_EQ(out.audioBytes, in.audioBytes);
}

// A keyed clip's alpha is the plug-in's input alpha: with Scope "Person" the effect draws only inside the
// key, and a .mov keeps the result's alpha.
TEST_F(FxrenderVideo, AlphaOfTheClipReachesThePluginAndTheOutput) {
    e2e::ClipSpec spec;
    spec.frameMs = {0, 42, 83};
    spec.alpha = true;
    spec.picture = keyedPicture;
    std::string error;
    ASSERT_TRUE(e2e::makeClip(path("keyed.mov"), spec, &error)) << error;
    ASSERT_EQ(e2e::probeClip(path("keyed.mov")).frameSeconds.size(), 3u);

    const e2e::ToolResult run = fxrender({"--source", path("keyed.mov"), "--out", path("keyed-out.mov"), "--param",
                                          "Scope=Person", "--param", "Background=Transparent"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const e2e::ClipInfo out = e2e::probeClip(path("keyed-out.mov"));
    EXPECT_TRUE(out.alphaFormat) << out.videoCodec;
    ASSERT_EQ(out.frameSeconds.size(), 3u);

    toolkit::VideoReader reader;
    ASSERT_TRUE(reader.open(path("keyed-out.mov"), 0, 0, false, &error)) << error;
    host::Picture last, frame;
    int64_t ticks = 0;
    double seconds = 0.0;
    while (reader.next(&frame, &ticks, &seconds, &error) == toolkit::VideoReader::Result::Frame) last = frame;
    ASSERT_EQ(last.width, kW) << error;
    // Rows in the picture count from the bottom; the key's rectangle from the top.
    double insideAlpha = 0.0, outsideAlpha = 0.0;
    int inside = 0, outside = 0;
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t top = kH - 1 - y;
            const uint8_t a = last.at(x, y)[3];
            const bool deepInside = x >= kKeyX0 + 3 && x < kKeyX1 - 3 && top >= kKeyY0 + 3 && top < kKeyY1 - 3;
            const bool wellOutside = x + 4 < kKeyX0 || x >= kKeyX1 + 4 || top + 4 < kKeyY0 || top >= kKeyY1 + 4;
            if (deepInside) insideAlpha += a, ++inside;
            if (wellOutside) outsideAlpha += a, ++outside;
        }
    }
    EXPECT_GT(insideAlpha / inside, 200.0) << "the subject inside the key is drawn";
    EXPECT_LT(outsideAlpha / outside, 4.0) << "nothing is drawn where the clip's alpha is 0";
}

// The demo figure as a clip: frame n at n / fps.
TEST_F(FxrenderVideo, DemoSourceWritesAClipAtTheGivenRate) {
    const e2e::ToolResult run =
        fxrender({"--source", "demo", "--size", "64x36", "--frames", "3", "--fps", "12", "--out", path("demo.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const e2e::ClipInfo out = e2e::probeClip(path("demo.mp4"));
    ASSERT_EQ(out.frameSeconds.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(out.frameSeconds[i], i / 12.0, 0.0005);
    EXPECT_TRUE(out.audioCodec.empty());
}

// Files that cannot be read or written: exit status 2, a message naming the file and the fault, and no
// output file left behind under its own or a temporary name.
TEST_F(FxrenderVideo, BadFilesAreNamedAndLeaveNothingBehind) {
    {
        std::ofstream junk(path("junk.mp4"), std::ios::binary);
        for (int i = 0; i < 4000; ++i) junk.put(static_cast<char>((i * 7919) % 251));
    }
    e2e::ClipSpec soundOnly;
    soundOnly.audioSeconds = 0.2;
    std::string error;
    ASSERT_TRUE(e2e::makeClip(path("sound.m4a"), soundOnly, &error)) << error;
    e2e::ClipSpec tiny;
    tiny.frameMs = {0, 40};
    tiny.picture = rampPicture;
    ASSERT_TRUE(e2e::makeClip(path("tiny.mkv"), tiny, &error)) << error;
    { std::ofstream(path("a-file")) << "x"; }

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
        std::string output;
    };
    const std::vector<Case> cases = {
        {{"--source", path("missing.mp4"), "--out", path("o1.mp4")}, {"missing.mp4", "no such file"}, path("o1.mp4")},
        {{"--source", path("junk.mp4"), "--out", path("o2.mp4")}, {"junk.mp4", "not a video file"}, path("o2.mp4")},
        {{"--source", path("sound.m4a"), "--out", path("o3.mp4")}, {"sound.m4a", "no video stream"}, path("o3.mp4")},
        {{"--source", path("tiny.mkv"), "--out", path("a-file/o4.mp4")}, {"o4.mp4", "cannot write"}, path("a-file/o4.mp4")},
        {{"--source", path("tiny.mkv"), "--out", path("o5.flv")}, {"o5.flv", ".mp4"}, path("o5.flv")},
    };
    for (const Case& c : cases) {
        const e2e::ToolResult run = fxrender(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args[1] << "\n" << run.output;
        for (const std::string& s : c.says) EXPECT_NE(run.output.find(s), std::string::npos) << s << " in\n" << run.output;
        EXPECT_FALSE(fs::exists(c.output)) << c.output;
        EXPECT_FALSE(fs::exists(c.output + ".partial")) << c.output;
    }
}

}  // namespace

#endif
