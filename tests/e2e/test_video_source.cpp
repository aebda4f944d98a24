// A video file as a live source (fxview): the frame showing at a host time, the clip looping, and going back
// in time starting it over. No GL: the frames are only decoded.
#include <gtest/gtest.h>

#if ZI_WITH_VIDEO

#include <unistd.h>

#include <filesystem>

#include "tests/e2e/ClipFiles.h"
#include "host/toolkit/FrameSource.h"

namespace {

namespace fs = std::filesystem;

TEST(VideoSource, ShowsTheFrameOfEachTimeAndLoops) {
    const fs::path clip = fs::temp_directory_path() / ("zi-video-source-" + std::to_string(getpid()) + ".mkv");
    e2e::ClipSpec spec;
    spec.width = 32;
    spec.height = 18;
    spec.frameMs = {0, 40, 80, 120};  // the clip lasts 160 ms
    spec.picture = [&](uint32_t n) {
        std::vector<uint8_t> p(spec.width * spec.height * 4, 255);
        for (size_t i = 0; i < p.size(); i += 4) p[i] = static_cast<uint8_t>(30 + 60 * n);  // red tells the frame
        return p;
    };
    std::string error;
    ASSERT_TRUE(e2e::makeClip(clip.string(), spec, &error)) << error;
    std::unique_ptr<toolkit::FrameSource> source = toolkit::openSource(clip.string(), 16, 9, &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->width(), 16u);
    EXPECT_EQ(source->height(), 9u);

    // Host time -> the frame expected: in order, past the end (looping), then back in time.
    const std::vector<std::pair<double, int>> cases = {
        {0.0, 0}, {0.05, 1}, {0.079, 1}, {0.13, 3}, {0.17, 0}, {0.285, 3}, {0.33, 0}, {0.09, 2}, {0.0, 0}};
    host::Picture picture;
    for (const auto& [seconds, expected] : cases) {
        ASSERT_TRUE(source->frame(0, seconds, &picture, &error)) << error;
        ASSERT_EQ(picture.width, 16u);
        const int red = picture.at(8, 4)[0];
        EXPECT_NEAR(red, 30 + 60 * expected, 8) << "at " << seconds << " s";
    }
    std::error_code ec;
    fs::remove(clip, ec);
}

}  // namespace

#endif
