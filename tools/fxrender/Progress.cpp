/*
 * Draws the bar by rewriting one stderr line with a carriage return on each update, and finish
 * ends that line. Both do nothing unless a bar was requested and stderr is a terminal. The time
 * left is the mean time per frame so far times the frames still to come.
 */
#include "tools/fxrender/Progress.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#define ZI_ISATTY _isatty
#define ZI_FILENO _fileno
#else
#include <unistd.h>
#define ZI_ISATTY isatty
#define ZI_FILENO fileno
#endif

namespace fxrender {

namespace {
constexpr int kBarWidth = 32;
}

Progress::Progress(uint32_t total, bool enabled)
    : total_(total),
      shown_(enabled && ZI_ISATTY(ZI_FILENO(stderr))),
      started_(std::chrono::steady_clock::now()) {}

Progress::~Progress() { finish(); }

void Progress::update(uint32_t done, uint32_t total) {
    if (!shown_) return;
    total_ = total;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const double perFrame = done ? elapsed / done : 0.0;
    const double fps = elapsed > 0.0 ? done / elapsed : 0.0;
    // With the total unknown or overrun, only counts and rate are shown.
    if (total_ == 0 || done > total_) {
        std::fprintf(stderr, "\r%u frames  %.1f fps  %.1f s ", done, fps, elapsed);
    } else {
        // The 64-bit product cannot overflow; 12 of 48 frames fill 8 of the 32 cells.
        const int filled = static_cast<int>(static_cast<uint64_t>(done) * kBarWidth / total_);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(kBarWidth, '-');
        std::fprintf(stderr, "\r[%s] %u/%u frames  %.1f fps  %.1f s left ", bar.c_str(), done, total_, fps,
                     perFrame * (total_ - done));
    }
    std::fflush(stderr);
    open_ = true;
}

void Progress::finish() {
    if (!open_) return;
    std::fputc('\n', stderr);
    open_ = false;
}

}  // namespace fxrender
