// A one-line progress bar on the standard error stream, drawn only when that stream is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace fxrender {

class Progress {
public:
    Progress(uint32_t total, bool enabled);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `total` replaces the expected number of frames when given (0: unknown, the bar then shows no end).
    void update(uint32_t done, uint32_t total);
    void update(uint32_t done) { update(done, total_); }
    // Ends the line so that later messages start on their own.
    void finish();

private:
    uint32_t total_;
    bool shown_;
    bool open_ = false;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace fxrender
