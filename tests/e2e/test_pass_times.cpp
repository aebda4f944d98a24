// FX_PASS_TIMES through the built plug-in. It is read once, when the library is loaded, so every case
// runs in a child process of this test binary with its own environment.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/GLCensus.h"
#include "tests/e2e/DadiriRig.h"
#include "tests/e2e/StderrCapture.h"

namespace {

struct PassTimes {
    double stab, fields, hist, pre, state, main, blit, debris;
};

bool parse(const std::string& line, PassTimes& t) {
    char tail[2];
    return std::sscanf(line.c_str(),
                       "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf%1s",
                       &t.stab, &t.fields, &t.hist, &t.pre, &t.state, &t.main, &t.blit, &t.debris, tail) == 8;
}

// Every number of the line with exactly three decimals, and the line ends in a newline.
bool threeDecimals(const std::string& line) {
    int numbers = 0;
    for (size_t pos = line.find('.'); pos != std::string::npos; pos = line.find('.', pos + 1), ++numbers)
        if (line.size() <= pos + 4 || !std::isdigit(line[pos + 3]) || std::isdigit(line[pos + 4])) return false;
    return numbers == 8 && line.back() == '\n';
}

std::vector<e2e::EnvChange> childEnv(std::optional<std::string> passTimes) {
    std::vector<e2e::EnvChange> env = e2e::dadiriChildEnv();
    env.push_back({"FX_PASS_TIMES", passTimes});
    env.push_back({"FX_PERF", std::nullopt});
    return env;
}

using PassTimesChild = e2e::DadiriChild;

TEST_F(PassTimesChild, LineEveryThirtyFrames) {
    e2e::StderrCapture err;
    ASSERT_TRUE(err.ok());
    e2e::DadiriRig rig;
    ASSERT_TRUE(rig.start(320, 180, e2e::subjectPicture(320, 180, e2e::Backdrop::Transparent)));
    ASSERT_TRUE(rig.apply(e2e::plainPipeline()));  // full scale, no debris
    double t = 1.0;
    for (int frame = 1; frame <= 60; ++frame, t += 1.0 / 60.0) {
        rig.frameAt(t, 0);
        const size_t expected = frame < 30 ? 0 : frame < 60 ? 1 : 2;
        ASSERT_EQ(err.lines("passes ms:").size(), expected) << "after frame " << frame;
    }
    // Two more lines at full scale: the software renderer's timer measures wall time, so a segment of
    // nothing can catch the process being put aside now and then; the least of three lines cannot.
    for (int frame = 0; frame < 60; ++frame, t += 1.0 / 60.0) rig.frameAt(t, 0);
    e2e::ParamList half = e2e::plainPipeline();
    half.push_back({"Render_Scale", 3.0f});  // 50 %: the output copy runs
    ASSERT_TRUE(rig.apply(half));
    for (int frame = 0; frame < 30; ++frame, t += 1.0 / 60.0) rig.frameAt(t, 0);

    const std::vector<std::string> lines = err.lines("passes ms:");
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines) EXPECT_TRUE(threeDecimals(line)) << line;
    PassTimes full[3]{}, least{}, scaled{};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(parse(lines[1 + i], full[i])) << lines[1 + i];
    ASSERT_TRUE(parse(lines[4], scaled)) << lines[4];
    least = full[0];
    double main = 0.0;
    for (const PassTimes& f : full) {
        EXPECT_GT(f.main, 0.0);
        main = std::max(main, f.main);
        least.debris = std::min(least.debris, f.debris);
        least.blit = std::min(least.blit, f.blit);
        least.hist = std::min(least.hist, f.hist);
        least.pre = std::min(least.pre, f.pre);
        least.state = std::min(least.state, f.state);
    }
    const std::string fullLines = lines[1] + lines[2] + lines[3];
    std::fprintf(stdout, "full scale:\n%s50 %%: %s", fullLines.c_str(), lines[4].c_str());
    // Segments whose passes do not run measure the GPU time of nothing: far below the effect pass (the
    // software renderer's timer still sees a little time between two queries).
    const double nothing = 0.25 * main;
    EXPECT_LT(least.debris, nothing) << "debris off:\n" << fullLines;
    EXPECT_LT(least.blit, nothing) << "full scale, no output copy:\n" << fullLines;
    for (double v : {least.hist, least.pre, least.state}) EXPECT_LT(v, nothing) << "no memory pass:\n" << fullLines;
    EXPECT_GT(scaled.blit, scaled.debris) << "the output copy at 50 % costs something: " << lines[4];
}

// Any value of the variable switches the timing on.
TEST_F(PassTimesChild, OnWhateverTheValue) {
    e2e::StderrCapture err;
    ASSERT_TRUE(err.ok());
    e2e::DadiriRig rig;
    ASSERT_TRUE(rig.start(64, 48, e2e::subjectPicture(64, 48, e2e::Backdrop::Transparent)));
    for (int frame = 0; frame < 30; ++frame) rig.frameAt(1.0 + frame / 60.0, 0);
    EXPECT_EQ(err.lines("passes ms:").size(), 1u);
}

// Without the variable no query object is ever made, and nothing is printed.
TEST_F(PassTimesChild, OffMakesNothing) {
    e2e::StderrCapture err;
    ASSERT_TRUE(err.ok());
    const host::GLCensus before = host::GLCensus::take();
    {
        e2e::DadiriRig rig;
        ASSERT_TRUE(rig.start(64, 48, e2e::subjectPicture(64, 48, e2e::Backdrop::Transparent)));
        for (int frame = 0; frame < 60; ++frame) rig.frameAt(1.0 + frame / 60.0, 0);
        EXPECT_EQ(host::GLCensus::take().queries, before.queries);
    }
    EXPECT_TRUE(err.lines("passes ms:").empty());
}

TEST(PassTimes, EmptyValueSwitchesThemOn) {
    ZI_EXPECT_CHILD_PASSES("PassTimesChild.LineEveryThirtyFrames", childEnv(std::string("")));
}

TEST(PassTimes, AnyValueSwitchesThemOn) {
    ZI_EXPECT_CHILD_PASSES("PassTimesChild.OnWhateverTheValue", childEnv(std::string("0")));
}

TEST(PassTimes, WithoutTheVariableNothingIsMade) {
    ZI_EXPECT_CHILD_PASSES("PassTimesChild.OffMakesNothing", childEnv(std::nullopt));
}

}  // namespace
