// fxview running a one-file effect straight from its .glsl file: a good save is loaded with the parameters of
// its annotations, a broken save is reported on the effect's file and line while the last good program keeps
// drawing. The test edits the file while fxview's script waits for the saves.
#include <gtest/gtest.h>

#if defined(ZI_FXVIEW_PATH)

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/toolkit/PngFiles.h"
#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;

const char* const kRed = R"(//@ id TLIV
//@ name Live Test
//@ param Level 0..1 = 1
//@ studio3d off
//@ inertia off
void main()
{
    fragColor = vec4(Level, 0.0, 0.0, 1.0);
}
)";

// Line 8 calls a function that does not exist.
const char* const kBroken = R"(//@ id TLIV
//@ name Live Test
//@ param Level 0..1 = 1
//@ studio3d off
//@ inertia off
void main()
{
    fragColor = vec4(clmap(Level, 0.0, 1.0), 0.0, 0.0, 1.0);
}
)";

const char* const kGreen = R"(//@ id TLIV
//@ name Live Test
//@ param Level 0..1 = 1
//@ param Green switch = on
//@ studio3d off
//@ inertia off
void main()
{
    fragColor = vec4(0.0, Level * Green, 0.0, 1.0);
}
)";

bool waitFor(const fs::path& file, const std::atomic<bool>& done) {
    for (int i = 0; i < 1200 && !done; ++i) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void write(const fs::path& file, const char* text) {
    const fs::path part = file.string() + ".part";
    std::ofstream(part) << text;
    fs::rename(part, file);  // as editors save: the whole text at once
}

TEST(FxviewLive, ReloadsGoodSavesAndKeepsTheLastGoodProgramOnABrokenOne) {
    const fs::path dir = fs::temp_directory_path() / ("zi-fxview-live-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path effect = dir / "live.glsl";
    write(effect, kRed);
    std::ofstream(dir / "script.txt") << "save " << (dir / "a.png").string() << "\nwait-save 60\nsave "
                                      << (dir / "b.png").string() << "\nwait-save 60\nsave " << (dir / "c.png").string()
                                      << "\n";
    std::atomic<bool> done{false};
    std::thread editor([&] {
        if (!waitFor(dir / "a.png", done)) return;
        write(effect, kBroken);
        if (!waitFor(dir / "b.png", done)) return;
        write(effect, kGreen);
    });
    const e2e::ToolResult view =
        e2e::runTool(ZI_FXVIEW_PATH, {"--plugin", effect.string(), "--size", "32x18", "--script", (dir / "script.txt").string()}, 180);
    done = true;
    editor.join();
    EXPECT_EQ(view.exitCode, 0) << view.output;
    EXPECT_NE(view.output.find(effect.string() + ":8"), std::string::npos) << "the broken line is not named:\n" << view.output;
    // Only the good save reaches the screen, and fxview says how long after it was written.
    const size_t shown = view.output.find("save shown ");
    EXPECT_NE(shown, std::string::npos) << view.output;
    EXPECT_EQ(view.output.find("save shown ", shown + 1), std::string::npos) << view.output;

    const struct {
        const char* file;
        uint8_t red, green;
    } expected[] = {{"a.png", 255, 0}, {"b.png", 255, 0}, {"c.png", 0, 255}};
    for (const auto& e : expected) {
        host::Picture p;
        std::string error;
        ASSERT_TRUE(toolkit::readPng((dir / e.file).string(), &p, &error)) << e.file << ": " << error;
        ASSERT_FALSE(p.rgba.empty());
        EXPECT_EQ(p.rgba[0], e.red) << e.file;
        EXPECT_EQ(p.rgba[1], e.green) << e.file;
        EXPECT_EQ(p.rgba[3], 255) << e.file;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

#endif
