// Where the time of a render goes, stage by stage, with the plug-in's share: printed by fxrender --stats.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>

namespace fxrender {

struct RenderStats {
    enum Stage { Decode, Upload, PluginCall, Readback, PngWrite, Queue, kStages };

    double seconds[kStages] = {};
    double pluginGpuMs = 0.0;      // GPU timer queries around code 17, added up
    uint32_t pluginGpuFrames = 0;
    double encodeSeconds = 0.0;    // the writing thread: converting, encoding, writing
    uint32_t encodedFrames = 0;
    double wallSeconds = 0.0;
    uint32_t frames = 0;

    void print(std::ostream& out, uint32_t width, uint32_t height) const;
};

// Adds the time from its construction to its end to one stage (when stats are on).
class StageTimer {
public:
    StageTimer(RenderStats* stats, RenderStats::Stage stage)
        : stats_(stats), stage_(stage), start_(stats ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{}) {}
    ~StageTimer() {
        if (stats_) stats_->seconds[stage_] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

private:
    RenderStats* stats_;
    RenderStats::Stage stage_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace fxrender
