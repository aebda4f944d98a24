// One reporting interval of the performance log: CPU and GPU milliseconds per frame, and the line that
// reports them.
#pragma once

#include <cstddef>

namespace diagnostics {

struct PerfStats {
    int frames = 0;
    double cpuTotal = 0.0, cpuMax = 0.0;  // ms
    int gpuSamples = 0;
    double gpuTotal = 0.0, gpuMax = 0.0;  // ms

    void reset() { *this = PerfStats(); }
    void addCpu(double ms) {
        ++frames;
        cpuTotal += ms;
        if (ms > cpuMax) cpuMax = ms;
    }
    void addGpu(double ms) {
        ++gpuSamples;
        gpuTotal += ms;
        if (ms > gpuMax) gpuMax = ms;
    }
};

struct PerfLineValues {
    const char* time = "";  // local wall-clock time
    const char* name = "";  // the plug-in's name, at most 16 bytes
    int width = 0, height = 0;  // host viewport
    float renderScale = 1.0f;
    double seconds = 0.0;  // length of the interval
};

// Formats the report line (with its newline) into out; returns its length, or 0 when it does not fit.
size_t formatPerfLine(char* out, size_t size, const PerfLineValues& v, const PerfStats& s);

}  // namespace diagnostics
