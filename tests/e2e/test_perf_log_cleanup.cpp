// The performance log inside the built plug-in: switched on by FX_PERF, an instance makes its timestamp
// queries at its first frame and its clean-up (code 19) deletes them. The switch belongs to the process,
// so the case runs in a child process with HOME in a temporary folder (never the real home folder).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/GLCensus.h"
#include "tests/e2e/DadiriRig.h"

namespace {

using PerfLogChild = e2e::DadiriChild;

TEST_F(PerfLogChild, CleanUpDeletesTheQueries) {
    const host::GLCensus before = host::GLCensus::take();
    {
        e2e::DadiriRig rig;
        ASSERT_TRUE(rig.start(64, 48, e2e::subjectPicture(64, 48, e2e::Backdrop::Transparent)));
        for (int frame = 0; frame < 10; ++frame) rig.frameAt(1.0 + frame / 60.0, 0);
        EXPECT_EQ(host::GLCensus::take().queries, before.queries + 8) << "the timestamp ring of the logging instance";
    }
    EXPECT_EQ(host::GLCensus::take().queries, before.queries) << "code 19 deleted them";
}

TEST(PerfLogPlugin, CleanUpDeletesTheQueries) {
    std::string home = (std::filesystem::temp_directory_path() / "zi-perf-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    std::filesystem::create_directories(home + "/Documents/ZevER");
    std::vector<e2e::EnvChange> env = e2e::dadiriChildEnv();
    env.push_back({"FX_PERF", std::string("1")});
    env.push_back({"FX_PASS_TIMES", std::nullopt});
    env.push_back({"HOME", home});
    env.push_back({"XDG_CONFIG_HOME", std::nullopt});
    ZI_EXPECT_CHILD_PASSES("PerfLogChild.CleanUpDeletesTheQueries", env);
    std::filesystem::remove_all(home);
}

}  // namespace
