// The performance log on a fake clock and a temporary folder: the switch, the folder it picks, the
// interval statistics and the line written every five seconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "pipeline/diagnostics/PerfStats.h"
#include "tests/unit/AllocationCount.h"
#include "tests/unit/PerfLogRig.h"

using diagnostics::formatPerfLine;
using diagnostics::PerfLineValues;
using diagnostics::PerfStats;
using unittest::PerfLogRig;
using unittest::readLines;
using unittest::TempFolder;
using unittest::touch;

namespace fs = std::filesystem;

namespace {

// The fields of a written line, read back with the line's own format.
struct ParsedLine {
    char name[17] = {};
    int width = 0, height = 0;
    double scale = 0, fps = 0, gpu = 0, gpuMax = 0, cpu = 0, cpuMax = 0;
};

bool parse(const std::string& line, ParsedLine& p) {
    // "YYYY-MM-DD HH:MM:SS  <name padded to 16>  ..." : the name sits at a fixed place.
    if (line.size() < 39) return false;
    std::snprintf(p.name, sizeof p.name, "%s", line.substr(21, 16).c_str());
    return std::sscanf(line.c_str() + 39, "%dx%d scale %lf%% %lf fps gpu %lf ms (max %lf) cpu %lf ms (max %lf)", &p.width,
                       &p.height, &p.scale, &p.fps, &p.gpu, &p.gpuMax, &p.cpu, &p.cpuMax) == 8;
}

TEST(PerfLine, ExactFormat) {
    struct Case {
        const char* what;
        const char* name;
        int width, height;
        float scale;
        PerfStats stats;
        double seconds;
        const char* expected;
    };
    PerfStats busy;
    busy.frames = 300;
    busy.cpuTotal = 600.0;
    busy.cpuMax = 3.5;
    busy.gpuSamples = 296;
    busy.gpuTotal = 296 * 1.25;
    busy.gpuMax = 12.345;
    PerfStats noGpu = busy;
    noGpu.gpuSamples = 0;
    noGpu.gpuTotal = 0;
    noGpu.gpuMax = 0;
    const Case cases[] = {
        {"1920 x 1080 at full scale, a name of exactly 16 characters", "ABCDEFGHIJKLMNOP", 1920, 1080, 1.0f, busy, 5.0,
         "2026-12-13 20:15:00  ABCDEFGHIJKLMNOP   1920x1080  scale 100%   60.0 fps  gpu   1.25 ms (max  12.35)  cpu  "
         "2.00 ms (max  3.50)\n"},
        {"no GPU sample: -1.00; a short name padded; 75 %", "Viz Dadiri", 640, 360, 0.75f, noGpu, 10.0,
         "2026-12-13 20:15:00  Viz Dadiri          640x360   scale  75%   30.0 fps  gpu  -1.00 ms (max   0.00)  cpu  "
         "2.00 ms (max  3.50)\n"},
        {"no frame: no division by zero", "", 16, 16, 0.5f, PerfStats(), 0.0,
         "2026-12-13 20:15:00                       16x16    scale  50%    0.0 fps  gpu  -1.00 ms (max   0.00)  cpu  "
         "0.00 ms (max  0.00)\n"},
    };
    for (const Case& c : cases) {
        PerfLineValues v;
        v.time = "2026-12-13 20:15:00";
        v.name = c.name;
        v.width = c.width;
        v.height = c.height;
        v.renderScale = c.scale;
        v.seconds = c.seconds;
        char line[256];
        const size_t n = formatPerfLine(line, sizeof line, v, c.stats);
        EXPECT_STREQ(line, c.expected) << c.what;
        EXPECT_EQ(n, std::strlen(c.expected)) << c.what;
    }
    char tiny[8];
    EXPECT_EQ(formatPerfLine(tiny, sizeof tiny, PerfLineValues(), busy), 0u) << "a line that does not fit is not cut";
    EXPECT_STREQ(tiny, "");
}

// The marker switches logging on within the three-second check period and off again when removed.
TEST(PerfLog, MarkerStartsAndStopsLogging) {
    TempFolder tmp;
    PerfLogRig rig;
    const std::string missing = tmp.folder("missing"), folder = tmp.folder("ZevER");
    fs::create_directory(folder);
    rig.system.folders = {missing, folder};
    const std::string log = folder + "perf.log";

    rig.run(4.0);
    EXPECT_FALSE(rig.log.logging());
    touch(folder + "perf_on");
    const double created = rig.system.clock;
    while (!rig.log.logging() && rig.system.clock < created + 10.0) rig.frame();
    EXPECT_TRUE(rig.log.logging());
    EXPECT_LE(rig.system.clock - created, 3.0 + 1.0 / 30.0) << "seen at the next check, at most 3 s later";
    EXPECT_EQ(rig.log.folder(), folder) << "the folder that holds the marker, not the first candidate";

    const double started = rig.system.clock;
    rig.run(4.9);
    EXPECT_FALSE(fs::exists(log)) << "the first line comes five seconds after logging started";
    rig.run(0.2);
    std::vector<std::string> lines = readLines(log);
    ASSERT_EQ(lines.size(), 1u);
    ParsedLine p;
    ASSERT_TRUE(parse(lines[0], p)) << lines[0];
    EXPECT_STREQ(p.name, "Viz Dadiri      ");
    EXPECT_NEAR(p.fps, 60.0, 0.5) << "statistics restart when logging starts: no frame from before is counted";
    EXPECT_NEAR(p.cpu, 2.0, 1e-6);
    rig.run(5.0);
    EXPECT_EQ(readLines(log).size(), 2u) << "one line every five seconds";
    EXPECT_LT(rig.system.clock - started, 10.2);

    fs::remove(folder + "perf_on");
    const double removed = rig.system.clock;
    while (rig.log.logging() && rig.system.clock < removed + 10.0) rig.frame();
    EXPECT_FALSE(rig.log.logging());
    EXPECT_LE(rig.system.clock - removed, 3.0 + 1.0 / 30.0);
    const size_t before = readLines(log).size();
    rig.run(12.0);
    EXPECT_EQ(readLines(log).size(), before) << "no line once logging stopped";
}

// Which folder the switch picks, from FX_PERF and markers in the candidate folders.
TEST(PerfLog, FolderChoice) {
    struct Case {
        const char* what;
        bool perfVariable;
        int markerIn;  // candidate index, -1: none
        bool on;
        int folder;  // candidate index the log goes to, -1: none
    };
    const Case cases[] = {
        {"nothing: off", false, -1, false, -1},
        {"FX_PERF without a marker: the first candidate", true, -1, true, 0},
        {"a marker in the second candidate", false, 1, true, 1},
        {"FX_PERF and a marker: the marker's folder", true, 2, true, 2},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        PerfLogRig rig;
        rig.system.perf = c.perfVariable;
        for (const char* name : {"first", "second", "third"}) {
            rig.system.folders.push_back(tmp.folder(name));
            fs::create_directory(rig.system.folders.back());
        }
        if (c.markerIn >= 0) touch(rig.system.folders[c.markerIn] + "perf_on");
        rig.run(5.5);
        EXPECT_EQ(rig.log.logging(), c.on) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fs::exists(rig.system.folders[i] + "perf.log"), i == c.folder) << c.what << ", candidate " << i;
    }
}

// GPU samples: none gives -1.00; several give their average and maximum.
TEST(PerfLog, GpuColumns) {
    TempFolder tmp;
    PerfLogRig rig;
    rig.system.perf = true;
    rig.system.folders = {tmp.path() + "/"};
    rig.run(5.1);
    rig.gpu.arriving = {2.0, 5.0, 2.0};
    rig.run(5.0);
    const std::vector<std::string> lines = readLines(tmp.path() + "/perf.log");
    ASSERT_EQ(lines.size(), 2u);
    ParsedLine first, second;
    ASSERT_TRUE(parse(lines[0], first) && parse(lines[1], second));
    EXPECT_NE(lines[0].find("gpu  -1.00 ms (max   0.00)"), std::string::npos) << lines[0];
    EXPECT_NEAR(second.gpu, 3.0, 1e-9);
    EXPECT_NEAR(second.gpuMax, 5.0, 1e-9);
    EXPECT_EQ(first.width, 1920);
    EXPECT_EQ(first.height, 1080);
    EXPECT_EQ(first.scale, 100.0);
}

// A folder that does not exist gets no line and is not created; the statistics restart all the same.
TEST(PerfLog, MissingFolderWritesNothingAndResets) {
    TempFolder tmp;
    PerfLogRig rig;
    rig.system.perf = true;
    const std::string missing = tmp.folder("Documents") + "ZevER/";
    rig.system.folders = {missing};
    rig.run(5.2);
    EXPECT_TRUE(rig.log.logging()) << "FX_PERF measures even without a folder";
    EXPECT_EQ(rig.log.folder(), missing);
    EXPECT_LT(rig.log.stats().frames, 30) << "the interval restarted at the report time";
    EXPECT_FALSE(fs::exists(tmp.folder("Documents"))) << "the folder is never created";
}

// The switch is looked at once per three seconds for the whole process, however many instances log.
TEST(PerfLog, OneLookPerPeriodForAllInstances) {
    TempFolder tmp;
    PerfLogRig rig;
    diagnostics::PerfLog second(rig.perfSwitch, &rig.gpu);
    rig.system.folders = {tmp.folder("a"), tmp.folder("b")};
    for (int i = 0; i < 60 * 9; ++i) {
        second.frameStart();
        second.frameEnd(640, 360, 1.0f);
        rig.frame();
    }
    // Looks at 0, 3 and 6 s (perhaps a fourth at the very end), each probing both candidates.
    EXPECT_GE(rig.system.probes, 3 * 2);
    EXPECT_LE(rig.system.probes, 4 * 2);
}

// A clock that goes back does not freeze the switch until it catches up.
TEST(PerfLog, ClockGoingBack) {
    TempFolder tmp;
    PerfLogRig rig;
    rig.system.folders = {tmp.path() + "/"};
    touch(tmp.path() + "/perf_on");
    rig.system.clock = 5000.0;
    rig.run(1.0);
    ASSERT_TRUE(rig.log.logging());
    fs::remove(tmp.path() + "/perf_on");
    rig.system.clock = 20.0;
    rig.run(3.1);
    EXPECT_FALSE(rig.log.logging()) << "the removed marker is noticed within the check period";
    touch(tmp.path() + "/perf_on");
    rig.run(9.0);
    EXPECT_EQ(readLines(tmp.path() + "/perf.log").size(), 1u);
}

// The clean-up hook hands the timestamp queries back.
TEST(PerfLog, ReleaseDeletesTheGpuQueries) {
    PerfLogRig rig;
    rig.log.release();
    EXPECT_EQ(rig.gpu.released, 1);
}

// Steady frames allocate nothing: with logging off (looks at the switch included) and, after the first
// line, with logging on (lines included).
TEST(PerfLog, SteadyFramesAllocateNothing) {
    TempFolder tmp;
    PerfLogRig rig;
    rig.system.folders = {tmp.folder("a"), tmp.path() + "/"};
    rig.run(1.0);
    {
        unittest::CountAllocations counted;
        rig.run(7.0);
        EXPECT_EQ(counted.count(), 0) << "logging off";
    }
    touch(tmp.path() + "/perf_on");
    rig.run(9.0);
    ASSERT_EQ(readLines(tmp.path() + "/perf.log").size(), 1u);
    {
        unittest::CountAllocations counted;
        rig.run(5.5);
        EXPECT_EQ(counted.count(), 0) << "logging on";
    }
    EXPECT_EQ(readLines(tmp.path() + "/perf.log").size(), 2u);
}

}  // namespace
