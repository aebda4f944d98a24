// Sends this process's standard error (file descriptor 2) into a temporary file while alive, so a test
// can read what the plug-in printed so far. POSIX only.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(2);
        if (file_) dup2(fileno(file_), 2);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
        if (file_) std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    bool ok() const { return file_ && saved_ >= 0; }
    // Every line written so far that starts with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const {
        std::fflush(stderr);
        std::vector<std::string> out;
        std::FILE* in = std::fopen(("/proc/self/fd/" + std::to_string(fileno(file_))).c_str(), "r");
        if (!in) return out;
        char buf[1024];
        while (std::fgets(buf, sizeof buf, in))
            if (std::string(buf).rfind(prefix, 0) == 0) out.emplace_back(buf);
        std::fclose(in);
        return out;
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

}  // namespace e2e
