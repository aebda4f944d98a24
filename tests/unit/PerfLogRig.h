// The performance log on a fake clock and environment, with its files in a temporary folder: tests move
// the clock instead of sleeping, and nothing is written into the real home folder.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/diagnostics/PerfLog.h"

namespace unittest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zi-perf-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    // A product folder path inside, ending in the separator (not created).
    std::string folder(const std::string& name) const { return path_ + "/" + name + "/"; }

private:
    std::string path_;
};

inline void touch(const std::string& path) { std::ofstream(path).put('\n'); }

inline std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class FakePerfSystem : public diagnostics::PerfSystem {
public:
    double clock = 100.0;
    bool perf = false;
    std::vector<std::string> folders;
    std::string name = "Viz Dadiri";
    int probes = 0;

    double now() override { return clock; }
    bool perfVariable() override { return perf; }
    std::vector<std::string> candidateFolders() override { return folders; }
    bool fileExists(const std::string& path) override {
        ++probes;
        return PerfSystem::fileExists(path);
    }
    void localTime(char* out, size_t size) override { std::snprintf(out, size, "2026-12-13 20:15:00"); }
    void pluginName(char (&out)[diagnostics::kNameBytes + 1]) override {
        std::memset(out, 0, sizeof out);
        std::strncpy(out, name.c_str(), diagnostics::kNameBytes);
    }
};

// GPU frame times without GL: the samples queued here arrive at the next frame's start.
class FakeTimestamps : public diagnostics::FrameTimestamps {
public:
    std::vector<double> arriving;  // ms
    int released = 0;
    void start(diagnostics::PerfStats& stats) override {
        for (double ms : arriving) stats.addGpu(ms);
        arriving.clear();
    }
    void end() override {}
    void release() override { ++released; }
};

struct PerfLogRig {
    FakePerfSystem system;
    diagnostics::PerfSwitch perfSwitch{system};
    FakeTimestamps gpu;
    diagnostics::PerfLog log{perfSwitch, &gpu};
    int width = 1920, height = 1080;
    float renderScale = 1.0f;

    // One frame whose render hook takes cpuMs, then the clock moves on to the next frame.
    void frame(double cpuMs = 2.0, double interval = 1.0 / 60.0) {
        log.frameStart();
        system.clock += cpuMs / 1000.0;
        log.frameEnd(width, height, renderScale);
        system.clock += interval - cpuMs / 1000.0;
    }
    // Frames at 60 per second for about `seconds`.
    void run(double seconds) {
        const double end = system.clock + seconds;
        while (system.clock < end) frame();
    }
};

}  // namespace unittest
