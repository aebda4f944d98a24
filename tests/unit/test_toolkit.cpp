// The CPU parts of the tools' shared library (host/toolkit): the command-line reader every tool uses and
// the pixel check of fxfuzz and fxshow, the page comparison of fxparams and fxlibref.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/toolkit/CommandOptions.h"
#include "host/toolkit/PageDifference.h"
#include "host/toolkit/PixelCheck.h"

namespace {

// Each case checks the result and, on success, the width and height read: the cases accept 1 to
// 16384 on a side with 'x' or 'X' between, and refuse a zero, a sign, a missing half, a second
// separator, a lone number and any leading or trailing space.
TEST(ToolkitOptions, SizesAndNumbersInRangeOnly) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t w, h;
    };
    const Case cases[] = {
        {"640x360", true, 640, 360}, {"16X9", true, 16, 9},     {"16384x1", true, 16384, 1},
        {"0x5", false, 0, 0},        {"16385x1", false, 0, 0},  {"x5", false, 0, 0},
        {"5x", false, 0, 0},         {"-1x5", false, 0, 0},     {"5x5x", false, 0, 0},
        {"640", false, 0, 0},        {" 6x6", false, 0, 0},     {"6x6 ", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting w and h at 7 lets the refused cases show that parseSize writes its outputs only
        // when it accepts the whole text.
        uint32_t w = 7, h = 7;
        EXPECT_EQ(toolkit::parseSize(c.text, &w, &h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        } else {
            EXPECT_EQ(w, 7u) << c.text << ": a refused size leaves the values alone";
        }
    }
    double v = 0;
    EXPECT_TRUE(toolkit::parseReal("0.5", 0, 1, &v));
    EXPECT_EQ(v, 0.5);
    // "nan" is refused like an out-of-range value, and "0.5s" shows that trailing text fails the
    // parse rather than being read as the number before it.
    EXPECT_FALSE(toolkit::parseReal("nan", 0, 1, &v));
    EXPECT_FALSE(toolkit::parseReal("1.5", 0, 1, &v));
    EXPECT_FALSE(toolkit::parseReal("0.5s", 0, 1, &v));
    uint32_t n = 0;
    EXPECT_TRUE(toolkit::parseUnsigned("12", 1, 12, &n));
    EXPECT_EQ(n, 12u);
    // An explicit plus sign is refused, and a twenty-digit number fails even with the upper bound
    // at 0xFFFFFFFF, so a value beyond uint32_t is an error rather than a wrapped number.
    EXPECT_FALSE(toolkit::parseUnsigned("+3", 1, 12, &n));
    EXPECT_FALSE(toolkit::parseUnsigned("99999999999999999999", 1, 0xFFFFFFFFu, &n));
}

// A valued option takes its value from the next argument or after '='. A help flag returns Help
// even with an unknown option later on the line, and flags before it have already run. A flag
// written with '=' counts as unknown. Each error names the option, and a refused value also names
// the placeholder.
TEST(ToolkitOptions, ReadsValuesFlagsAndNamesWhatIsWrong) {
    struct Case {
        std::vector<const char*> argv;
        toolkit::ParseResult result;
        std::string size, error;
        bool quiet;
    };
    const std::vector<Case> cases = {
        {{"tool", "--size", "3x4", "--quiet"}, toolkit::ParseResult::Run, "3x4", "", true},
        {{"tool", "--size=5x6"}, toolkit::ParseResult::Run, "5x6", "", false},
        {{"tool", "--quiet", "-h", "--bogus"}, toolkit::ParseResult::Help, "", "", true},
        {{"tool", "--bogus"}, toolkit::ParseResult::Error, "", "unknown option '--bogus' (see --help)", false},
        {{"tool", "--quiet=1"}, toolkit::ParseResult::Error, "", "unknown option '--quiet=1' (see --help)", false},
        {{"tool", "--size"}, toolkit::ParseResult::Error, "", "--size needs a value: WxH", false},
        {{"tool", "--size", "big"}, toolkit::ParseResult::Error, "big", "bad value 'big' for --size: expected WxH",
         false},
    };
    for (const Case& c : cases) {
        std::string size, error;
        bool quiet = false;
        // The handler stores the raw value before checking it, so the "big" case still expects
        // size to be "big"; its false return is what turns into the bad-value error.
        const toolkit::ValuedOptions valued = {
            {"--size", {[&](const std::string& v) {
                            size = v;
                            uint32_t w = 0, h = 0;
                            return toolkit::parseSize(v, &w, &h);
                        },
                        "WxH"}}};
        const toolkit::FlagOptions flags = {{"--quiet", [&] { quiet = true; }}};
        // Only the first argument after the program name labels a failing case.
        const std::string line = c.argv.size() > 1 ? c.argv[1] : "";
        EXPECT_EQ(toolkit::parseOptions(static_cast<int>(c.argv.size()), c.argv.data(), valued, flags, &error),
                  c.result)
            << line;
        EXPECT_EQ(error, c.error) << line;
        EXPECT_EQ(size, c.size) << line;
        EXPECT_EQ(quiet, c.quiet) << line;
    }
}

// A pixel passes only when every channel is finite, alpha lies in [0, 1] and no colour channel
// exceeds alpha; 0.6 red over 0.5 alpha fails on that last rule alone.
TEST(ToolkitPixels, OnlyFinitePremultipliedColourPasses) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float r, g, b, a;
        bool valid;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},        {0.5f, 0.25f, 0, 0.5f, true}, {1, 1, 1, 1, true},
        {0.6f, 0, 0, 0.5f, false}, {0, 0, 0, 1.01f, false},      {0, 0, 0, -0.01f, false},
        {-0.01f, 0, 0, 1, false},  {nan, 0, 0, 1, false},        {0, 0, 0, inf, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toolkit::validPremultiplied(c.r, c.g, c.b, c.a), c.valid)
            << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
    // Three pixels in rows of two: the two bad ones are counted, the first is named by its place.
    const std::vector<float> picture = {0.1f, 0.1f, 0.1f, 1, 0.1f, 0, 0, 0, nan, 0, 0, 1};
    const toolkit::PixelVerdict v = toolkit::checkPixels(picture, 2);
    EXPECT_EQ(v.invalid, 2u);
    EXPECT_EQ(v.first, "1,0 = (0.1 0 0 0)");
    EXPECT_EQ(toolkit::checkPixels({0, 0, 0, 0}, 1).invalid, 0u);
}

// An empty result means the lines match; otherwise it gives the 1-based line and both texts under
// the caller's prefixes, with a placeholder for the side that ran out. A missing final newline
// changes nothing, but a carriage return stays part of the line.
TEST(ToolkitPages, FirstDifferingLineWithBothVersions) {
    struct Case {
        const char *file, *page, *difference;
    };
    const Case cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"a", "a\n", ""},  // the same lines: the callers name the line ends
        {"a\nb\n", "a\nc\n", "line 2:\nF b\nP c"},
        {"a\n", "a\nb\n", "line 2:\nF (end of file)\nP b"},
        {"a\nb\nc\n", "a\nb\n", "line 3:\nF c\nP (end of page)"},
        {"a\r\n", "a\n", "line 1:\nF a\r\nP a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toolkit::firstDifference(c.file, c.page, "F ", "P "), c.difference) << c.file << "|" << c.page;
    }
}

}  // namespace
