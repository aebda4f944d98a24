// A handful of small Dadiri pictures as a user sets them up (every other parameter at its default, the
// whole frame pipeline running), compared with the images in tests/fixtures/golden. How each was made is
// in tests/fixtures/golden/README.md; ZI_UPDATE_GOLDEN=1 in the environment writes them anew.
//
// Tolerance: at most 1% of the pixels may differ by more than 2 steps on some channel. On the Mesa
// llvmpipe renderer that made them the pictures match exactly; other GPUs round the hashes differently
// on isolated pixels (see test_dadiri_reference.cpp).
#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "tests/e2e/DadiriRig.h"

namespace {

namespace fs = std::filesystem;
using e2e::Backdrop;
using e2e::DadiriChild;

constexpr int kTolerance = 2;
constexpr double kMaxShareOff = 0.01;
constexpr uint32_t kW = 160;
constexpr uint32_t kH = 96;

struct GoldenCase {
    const char* file;
    Backdrop backdrop;
    double hostTime;
    e2e::ParamList params;  // on top of every default
};

const std::vector<GoldenCase>& cases() {
    static const std::vector<GoldenCase> c = {
        {"defaults.png", Backdrop::Dark, 2.5, {}},
        {"cyber-full-strength.png", Backdrop::Dark, 3.25,
         {{"Palette", 1}, {"Amount", 1}, {"Split", 1}, {"Smear", 1}, {"Data", 1}, {"Scanlines", 1}}},
        {"toxic-person-solid.png", Backdrop::Transparent, 1.5,
         {{"Palette", 2}, {"Scope", 1}, {"Background", 1}, {"Amount", 0.8f}}},
        {"sunset-luma-key-source.png", Backdrop::Dark, 4.125,
         {{"Palette", 4}, {"Scope", 1}, {"Mask_Source", 1}, {"Background", 2}, {"Data", 1}}},
        {"mono-person-transparent.png", Backdrop::Transparent, 0.75,
         {{"Palette", 3}, {"Scope", 1}, {"Split", 1}, {"Rate", 2}}},
        {"render-scale-50.png", Backdrop::Dark, 6.0, {{"Render_Scale", 3}, {"Data", 1}}},
    };
    return c;
}

fs::path goldenDir() { return fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "golden"; }

// PNG files hold straight alpha, top row first; pictures are premultiplied, bottom row first.
bool writePicture(const fs::path& path, const host::Picture& p) {
    const size_t row = static_cast<size_t>(p.width) * 4;
    std::vector<uint8_t> file(p.rgba.size());
    for (uint32_t y = 0; y < p.height; ++y) {
        for (size_t i = 0; i < row; i += 4) {
            const uint8_t* s = &p.rgba[(p.height - 1 - y) * row + i];
            uint8_t* d = &file[y * row + i];
            for (int c = 0; c < 3; ++c) d[c] = s[3] ? static_cast<uint8_t>(std::min(255, (s[c] * 255 + s[3] / 2) / s[3])) : 0;
            d[3] = s[3];
        }
    }
    fs::create_directories(path.parent_path());
    return stbi_write_png(path.string().c_str(), int(p.width), int(p.height), 4, file.data(), int(row)) != 0;
}

bool readPicture(const fs::path& path, host::Picture* p) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data) return false;
    p->width = static_cast<uint32_t>(w);
    p->height = static_cast<uint32_t>(h);
    p->rgba.resize(static_cast<size_t>(w) * h * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        for (size_t i = 0; i < row; i += 4) {
            const uint8_t* s = &data[(h - 1 - y) * row + i];
            uint8_t* d = &p->rgba[y * row + i];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + 127) / 255);
            d[3] = s[3];
        }
    }
    stbi_image_free(data);
    return true;
}

TEST_F(DadiriChild, MatchesTheGoldenImages) {
    const bool update = std::getenv("ZI_UPDATE_GOLDEN") != nullptr;
    for (const GoldenCase& c : cases()) {
        SCOPED_TRACE(c.file);
        e2e::DadiriRig rig;
        ASSERT_TRUE(rig.start(kW, kH, e2e::subjectPicture(kW, kH, c.backdrop)));
        ASSERT_TRUE(rig.apply(c.params));
        const host::Picture actual = rig.frameAt(c.hostTime);
        const fs::path golden = goldenDir() / c.file;
        if (update) {
            EXPECT_TRUE(writePicture(golden, actual)) << "cannot write " << golden;
            continue;
        }
        host::Picture expected;
        ASSERT_TRUE(readPicture(golden, &expected))
            << "no golden image " << golden << "; make it with ZI_UPDATE_GOLDEN=1 in the environment";
        const double off = e2e::shareDiffering(actual, expected, kTolerance);
        if (off > kMaxShareOff) {
            const fs::path seen = fs::temp_directory_path() / "zi-golden-actual" / c.file;
            writePicture(seen, actual);
            ADD_FAILURE() << off * 100.0 << "% of the pixels differ by more than " << kTolerance
                          << " steps from the golden image; this run's picture is in " << seen;
        }
    }
}

TEST(Dadiri, MatchesTheGoldenImages) {
    ZI_EXPECT_CHILD_PASSES("DadiriChild.MatchesTheGoldenImages", e2e::dadiriChildEnv());
}

}  // namespace
