// fxview's window and loop: one GL 4.1 core context in a GLFW window, one plug-in instance drawing into the
// host framebuffer every frame, shown over a checkerboard beside a Dear ImGui panel of its parameters and
// the transport, tempo, size and file controls. A script can drive it instead of a person.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/PluginHost.h"
#include "host/Texture.h"
#include "host/toolkit/FrameSource.h"
#include "host/toolkit/GpuFrameTimer.h"
#include "host/toolkit/InputUpload.h"
#include "host/toolkit/StateCheck.h"
#include "tools/fxview/CheckerView.h"
#include "tools/fxview/LiveFile.h"
#include "tools/fxview/ParamPanel.h"
#include "tools/fxview/Script.h"
#include "tools/fxview/TapTempo.h"
#include "tools/fxview/ViewOptions.h"

struct GLFWwindow;

namespace fxview {

enum class ExitCode { Done = 0, Failed = 1, BadInput = 2 };

class Viewer {
public:
    Viewer(const ViewOptions& options, std::ostream& log);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    ExitCode run();

private:
    ExitCode fail(ExitCode code, const std::string& message);
    bool openWindow();
    void closeWindow();
    bool openSource(const std::string& spec, uint32_t width, uint32_t height, std::string* error);
    bool makeInstance(std::string* error);
    // Loads the plug-in binary at `path` and builds the panel from its parameters.
    bool loadPlugin(const std::string& path, std::string* error);
    // A saved effect file: checked, then run by a fresh copy of the live plug-in with the panel's values kept by
    // name; a broken save leaves the last good program running and shows what is wrong.
    void reloadLive();
    bool renderPluginFrame(std::string* error);
    void sendParam(uint32_t index, float value);
    void step(uint32_t frames);
    void setSize(uint32_t width, uint32_t height);
    bool savePng(const std::string& path, std::string* error);
    bool screenshot(const std::string& path, std::string* error);
    void drawPanel();
    void drawStatus(int imageWidth, int imageHeight);
    void handleKeys();
    // One script command; false on an error (reported, exit status set).
    bool runCommand(const Command& c);
    std::string nextSavePath() const;

    const ViewOptions& o_;
    std::ostream& log_;
    toolkit::StateCheck check_;
    host::PluginLibrary lib_;
    LiveFile live_;
    std::string liveError_;            // what is wrong with the last save, shown in the panel
    std::string pluginName_;
    ParamPanel panel_;
    std::vector<ParamPanel::Change> changes_;

    GLFWwindow* window_ = nullptr;
    bool imguiReady_ = false;
    CheckerView checker_;
    host::HostFramebuffer target_;
    toolkit::InputUpload input_;
    toolkit::GpuFrameTimer timer_;
    host::Instance instance_;
    std::unique_ptr<toolkit::FrameSource> source_;
    host::Picture in_;

    std::string sourceSpec_;
    char sourceField_[1024] = {};
    uint32_t width_ = 0, height_ = 0;  // output size
    int sizePreset_ = 0;               // 0 the source's, 1 720p, 2 1080p, 3 4K, 4 custom
    int customSize_[2] = {1280, 720};
    double time_ = 0.0;                // host time of the frame shown
    uint64_t frameIndex_ = 0;
    bool playing_ = true;
    float speed_ = 1.0f;
    float bpm_ = 120.0f;
    double barOrigin_ = 0.0;
    TapTempo tap_;
    bool dirty_ = true;                // the shown frame must be drawn again
    bool quit_ = false;
    ExitCode exit_ = ExitCode::Done;
    std::string message_;              // last saved file or problem, shown in the status line

    double lastLoop_ = 0.0;
    double fps_ = 0.0;                 // frames through the plug-in per second while playing
    double lastRender_ = 0.0;
    double pluginMs_ = -1.0;

    std::vector<Command> script_;
    size_t nextCommand_ = 0;
    double playUntil_ = -1.0;          // a script's play command runs until then
    double waitSaveUntil_ = -1.0;      // a script's wait-save command waits for a save of the live file until then
    uint32_t savesHandled_ = 0;        // saves of the live file checked (and loaded when good)
    uint32_t savesWaited_ = 0;         // of those, the ones a wait-save has already ended on
    bool saveToShow_ = false;          // a good save is loaded: the next frame on screen is its first
    uint64_t loops_ = 0;
    mutable uint32_t saves_ = 0;
};

}  // namespace fxview
