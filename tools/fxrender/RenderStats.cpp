/*
 * Prints the per-frame time table of a finished render. Each stage's summed seconds become
 * milliseconds per rendered frame and a share of the wall time per frame. The plug-in GPU row
 * averages only over the frames the timer measured. The encode row divides by the frames the
 * writer encoded, because encoding runs on its own thread and overlaps the next frame.
 */
#include "tools/fxrender/RenderStats.h"

#include <cstdio>

namespace fxrender {

void RenderStats::print(std::ostream& out, uint32_t width, uint32_t height) const {
    // With no frames nothing is printed, which also keeps every division by n away from zero.
    if (frames == 0) return;
    const double n = frames;
    // Without GPU timings this falls back to the CPU time of the code 17 call.
    const double plugin = pluginGpuFrames ? pluginGpuMs / pluginGpuFrames : seconds[PluginCall] * 1e3 / n;
    const double encode = encodedFrames ? encodeSeconds * 1e3 / encodedFrames : 0.0;
    const double readback = seconds[Readback] * 1e3 / n;
    const double wall = wallSeconds * 1e3 / n;
    char line[256];
    auto row = [&](const char* what, double ms, const char* note) {
        std::snprintf(line, sizeof line, "  %-34s %9.2f ms  %5.1f %%%s\n", what, ms, wall > 0 ? 100.0 * ms / wall : 0.0, note);
        out << line;
    };
    std::snprintf(line, sizeof line, "fxrender: per frame at %ux%u over %u frames (ms, share of the wall time per frame)\n",
                  width, height, frames);
    out << line;
    row("decode / make the source frame", seconds[Decode] * 1e3 / n, "");
    row("upload", seconds[Upload] * 1e3 / n, "");
    row("plug-in, code 17 call until done", seconds[PluginCall] * 1e3 / n, "");
    row("plug-in, GPU timer", plugin, pluginGpuFrames ? "" : "  (no timer: CPU side)");
    row("read-back (pixel-pack buffers)", readback, "");
    row("PNG files", seconds[PngWrite] * 1e3 / n, "");
    row("waiting for the encoder", seconds[Queue] * 1e3 / n, "");
    row("encode + write (own thread)", encode, "  overlaps the next frame");
    row("wall time per frame", wall, "");
    // Example: plug-in 4 ms, read-back 1 ms and encode 3 ms give (1 + 3) / 4 = 2.00 x.
    std::snprintf(line, sizeof line,
                  "  plug-in share of the wall time %.1f %%; read-back + encode = %.2f x the plug-in's frame\n",
                  wall > 0 ? 100.0 * plugin / wall : 0.0, plugin > 0 ? (readback + encode) / plugin : 0.0);
    out << line;
}

}  // namespace fxrender
