/*
 * Formats one performance-log line from an interval's totals, turning them into averages and a
 * frame rate.
 */
#include "pipeline/diagnostics/PerfStats.h"

#include <algorithm>
#include <cstdio>

namespace diagnostics {

size_t formatPerfLine(char* out, size_t size, const PerfLineValues& v, const PerfStats& s) {
    if (!out || size == 0) return 0;
    // Clamping to 1 ms avoids dividing by zero; e.g. 300 frames over 5.0 s gives 60.0 fps.
    const double fps = s.frames / std::max(v.seconds, 0.001);
    // -1 marks an interval in which no GPU timestamp pair was read.
    const double gpuAverage = s.gpuSamples > 0 ? s.gpuTotal / s.gpuSamples : -1.0;
    const double cpuAverage = s.cpuTotal / std::max(s.frames, 1);
    const int n = std::snprintf(
        out, size, "%s  %-16.16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
        v.time ? v.time : "", v.name ? v.name : "", v.width, v.height, static_cast<double>(v.renderScale) * 100.0, fps,
        gpuAverage, s.gpuMax, cpuAverage, s.cpuMax);
    // snprintf returns the length it needed, so a value of size or more means the line was cut;
    // nothing is returned then.
    if (n <= 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n);
}

}  // namespace diagnostics
