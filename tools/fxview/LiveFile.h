// fxview's live editing of a one-file effect: the .glsl file watched for saves, each save checked (its
// annotations read, every program made from it compiled in fxview's own GL context) before a fresh copy of
// the live plug-in (plugin/LiveEffect.cpp) runs it. A broken save is reported with the file and line and the
// last good program keeps running.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace fxview {

class LiveFile {
public:
    // Starts watching `glslPath`, run by the plug-in binary `livePlugin` (ZizLive); false when either is missing.
    bool open(const std::string& glslPath, const std::string& livePlugin, std::string* error);
    bool active() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // A copy of the live plug-in under a new name, so that loading it gives a fresh binary with the file's
    // parameters (a host asks a binary once for them). ZI_LIVE_EFFECT names the file for it.
    bool stageBinary(std::string* copyPath, std::string* error);
    // True once per save: the file's modification time or size changed (looked at ten times a second).
    bool saved(double now);
    // Seconds from the last save's modification time to now, on the system's wall clock (0 when unknown).
    double secondsSinceSaved() const;
    // What is wrong with the file as saved, one "file:line: message" a line; empty when its annotations read
    // and every program made from it compiles. Needs the GL context current.
    std::string check() const;

private:
    std::string path_;
    std::string plugin_;
    std::filesystem::file_time_type stamp_{};
    std::uintmax_t size_ = 0;
    double savedAt_ = 0.0;  // the last save's modification time, wall-clock seconds
    double lastLook_ = 0.0;
    unsigned copies_ = 0;
};

}  // namespace fxview
