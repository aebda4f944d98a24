/*
 * Hosts one plug-in in a window and drives it frame by frame, by hand through a Dear ImGui panel
 * and keys, or from a script. run() sets things up in a fixed order: script, plug-in (a .glsl is
 * staged through the live plug-in first), command-line parameter values, source, window and GL
 * context, preview helpers, instance. Its loop then polls input, reloads saved live files, lays
 * out the panel, runs at most one script command, sends queued parameter changes, advances time
 * and draws. Shared flags tie the methods together: dirty_ asks for one more plug-in frame,
 * changes_ queues values from the panel and script, and fail() sets quit_ and keeps the first exit
 * code.
 */
#include "tools/fxview/Viewer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "host/GlewLoader.h"
#include "host/toolkit/PngFiles.h"

namespace fxview {

namespace {

namespace fs = std::filesystem;

// The panel takes this fixed strip on the right and the status line this strip at the bottom; the
// image gets what is left of the framebuffer.
constexpr float kPanelWidth = 380.0f;
constexpr float kStatusHeight = 30.0f;

// A menu entry with the output size it sets; 0x0 means the size comes from elsewhere (the source,
// or customSize_).
struct SizePreset {
    const char* name;
    uint32_t width, height;
};
// Indexed by sizePreset_, so the order must match the combo's item string in drawPanel.
constexpr SizePreset kPresets[] = {
    {"Source", 0, 0}, {"720p", 1280, 720}, {"1080p", 1920, 1080}, {"4K", 3840, 2160}, {"Custom", 0, 0}};

// Installed before glfwInit so that init and context failures are printed too; a null description
// prints as empty.
void reportGlfwError(int code, const char* description) {
    std::fprintf(stderr, "fxview: GLFW error 0x%x: %s\n", code, description ? description : "");
}

}  // namespace

// The state check is on when asked for or when the toolkit turns it on by default; playback starts
// unless --paused was given.
Viewer::Viewer(const ViewOptions& options, std::ostream& log)
    : o_(options), log_(log), check_(options.checkGlState || toolkit::kCheckStateByDefault, log, "fxview") {
    playing_ = !options.paused;
    time_ = options.start;
    bpm_ = static_cast<float>(options.bpm);
}

Viewer::~Viewer() { closeWindow(); }

// Only the first failure sets the exit code: a BadInput followed by a Failed still exits with
// BadInput. quit_ ends the loop at its next test.
ExitCode Viewer::fail(ExitCode code, const std::string& message) {
    log_ << "fxview: error: " << message << "\n";
    if (exit_ == ExitCode::Done) exit_ = code;
    quit_ = true;
    return code;
}

ExitCode Viewer::run() {
    std::string error;
    // The script is read before anything else, so a bad script fails without opening a window.
    if (!o_.scriptPath.empty() && !readScript(o_.scriptPath, &script_, &error)) return fail(ExitCode::BadInput, error);
    std::string pluginPath = o_.pluginPath;
    // An effect's .glsl file runs live, through the live plug-in built beside fxview.
    if (fs::path(pluginPath).extension() == ".glsl") {
        // stageBinary replaces pluginPath with the path of the staged live plug-in binary, which
        // the following checks and load then use.
        if (!live_.open(pluginPath, ZI_LIVE_PLUGIN, &error) || !live_.stageBinary(&pluginPath, &error))
            return fail(ExitCode::BadInput, error);
    }
    if (!fs::is_regular_file(pluginPath)) return fail(ExitCode::BadInput, "no plug-in binary at '" + pluginPath + "'");
    if (!loadPlugin(pluginPath, &error)) return fail(ExitCode::BadInput, error);
    std::vector<toolkit::ParamSetting> settings;
    std::vector<std::string> warnings;
    // Matches the "Name=Value" strings to the plug-in's parameters; warnings are only logged, an
    // error stops the run.
    if (!toolkit::bindSettings(panel_.params(), o_.params, &settings, &warnings, &error)) return fail(ExitCode::BadInput, error);
    for (const std::string& w : warnings) log_ << "fxview: warning: " << w << "\n";
    // Only the panel takes these values here; makeInstance sends every panel value to the new
    // instance.
    for (const toolkit::ParamSetting& s : settings) panel_.set(s.index, s.value);

    if (!openSource(o_.source, o_.width, o_.height, &error)) return fail(ExitCode::BadInput, error);
    // A size given on the command line shows up as the Custom preset, with its numbers in the
    // custom fields.
    if (o_.width) {
        sizePreset_ = 4;
        customSize_[0] = static_cast<int>(o_.width);
        customSize_[1] = static_cast<int>(o_.height);
    }
    // The GL context must exist before the checkerboard, timer and instance are made.
    if (!openWindow()) {
        return fail(ExitCode::Failed, "no window with an OpenGL 4.1 core context; without a screen run under Xvfb "
                                      "(source scripts/xvfb.sh; zi_start_xvfb)");
    }
    if (!checker_.create() || !timer_.create()) return fail(ExitCode::Failed, "cannot set up the preview drawing");
    if (!makeInstance(&error)) return fail(ExitCode::Failed, error);

    // Seeds the clock so that the first loop's dt is only the time since setup, not since the
    // clock began.
    lastLoop_ = glfwGetTime();
    while (!quit_ && !glfwWindowShouldClose(window_)) {
        // Idle while nothing moves: wake for input, or a few times a second for the panel.
        if (!playing_ && !dirty_ && script_.empty()) glfwWaitEventsTimeout(0.25);
        else glfwPollEvents();
        const double now = glfwGetTime();
        const double dt = now - lastLoop_;
        lastLoop_ = now;

        // Every handled save is counted, whether or not reloadLive could load it, so a wait-save
        // also ends on a broken save.
        if (live_.saved(now)) {
            reloadLive();
            ++savesHandled_;
        }
        // A script's wait-save ends with the first save handled since the one before it.
        if (waitSaveUntil_ >= 0.0 && savesHandled_ > savesWaited_) {
            savesWaited_ = savesHandled_;
            waitSaveUntil_ = -1.0;
        } else if (waitSaveUntil_ >= 0.0 && now > waitSaveUntil_) {
            fail(ExitCode::Failed, "no save of " + live_.path() + " came while the script waited");
            break;
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        // Both run inside the ImGui frame and may change playing_, step, resize or queue changes_
        // before the frame is drawn.
        handleKeys();
        drawPanel();

        // A script command once the panel has been laid out, one a loop, while no play command runs.
        bool screenshotWanted = false;
        std::string screenshotPath;
        // Waits until two loops have run, no wait-save is pending and any play command has reached
        // its end time; reaching that time pauses playback before the next command runs.
        if (!script_.empty() && loops_ >= 2 && waitSaveUntil_ < 0.0 && (playUntil_ < 0.0 || now >= playUntil_)) {
            if (playUntil_ >= 0.0) {
                playUntil_ = -1.0;
                playing_ = false;
            }
            // Past the last command the viewer quits.
            if (nextCommand_ >= script_.size()) {
                quit_ = true;
            } else {
                const Command& c = script_[nextCommand_++];
                // Only noted here: the capture is taken further down, once the panel is drawn and
                // before the buffers swap, so it shows the whole finished window.
                if (c.kind == Command::Kind::Screenshot) {
                    screenshotWanted = true;
                    screenshotPath = c.text;
                } else if (!runCommand(c)) {
                    break;
                }
            }
        }

        // Panel drags and script parameter commands both arrive here and are sent before
        // rendering, so this loop's frame already shows them.
        for (const ParamPanel::Change& c : changes_) sendParam(c.first, c.second);
        changes_.clear();

        if (playing_) {
            time_ += dt * speed_;
            // The frame index follows elapsed time: with start 0 and 24 fps, time 0.5 gives frame
            // 12. The 1e-9 keeps a time that lands on a frame boundary from rounding down to the
            // frame before, and times before start clamp to frame 0.
            frameIndex_ = static_cast<uint64_t>(std::floor(std::max(0.0, time_ - o_.start) * o_.fps + 1e-9));
            dirty_ = true;
        }
        if (dirty_) {
            // An exponential average with 10% weight on the newest rate: fps_ 60 and a 50 fps gap
            // give 59.
            if (playing_ && lastRender_ > 0.0 && now > lastRender_) {
                const double rate = 1.0 / (now - lastRender_);
                fps_ = fps_ == 0.0 ? rate : fps_ * 0.9 + rate * 0.1;
            }
            lastRender_ = now;
            if (!renderPluginFrame(&error)) {
                // A frame the plug-in failed exits as Failed; a source frame that could not be
                // read or uploaded exits as BadInput.
                fail(error.find("code 17") != std::string::npos ? ExitCode::Failed : ExitCode::BadInput, error);
                break;
            }
            dirty_ = false;
        }
        // A negative value means no GPU timing is ready yet; the last one stays shown.
        const double latest = timer_.latestMs();
        if (latest >= 0.0) pluginMs_ = latest;

        int fbw = 0, fbh = 0;
        glfwGetFramebufferSize(window_, &fbw, &fbh);
        // A 1280x720 framebuffer leaves a 900x690 image area, never smaller than 1x1.
        const int imageWidth = std::max(1, fbw - static_cast<int>(kPanelWidth));
        const int imageHeight = std::max(1, fbh - static_cast<int>(kStatusHeight));
        drawStatus(imageWidth, fbh);
        ImGui::Render();

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, fbw, fbh);
        glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The y offset of kStatusHeight puts the image above the status line, since GL's window
        // origin is at the bottom.
        checker_.draw(target_.texture(), width_, height_, 0, static_cast<int>(kStatusHeight), imageWidth, imageHeight);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (screenshotWanted && !screenshot(screenshotPath, &error)) {
            fail(ExitCode::BadInput, error);
            break;
        }
        glfwSwapBuffers(window_);
        if (saveToShow_) {
            // From the file's save to its first frame on screen: the looks at the file, the check, the
            // fresh binary and one frame.
            glFinish();
            saveToShow_ = false;
            log_ << "fxview: save shown " << live_.secondsSinceSaved() << " s after it was written\n";
        }
        // The script gate above counts these loops.
        ++loops_;
    }

    // Code 19 with the context current, then code 2 before the binary goes, as a host quits.
    check_.before();
    // Bracketed by the state check like every other call into the plug-in; a failure here is only
    // a warning.
    const uint32_t gone = instance_.deinstantiate();
    check_.after("de-instantiation (code 19)");
    if (gone != kit::kFFSuccess) log_ << "fxview: warning: de-instantiation (code 19) failed\n";
    if (lib_.loaded()) lib_.call(kit::kFnDeinitialise);
    // A state check that found problems turns an otherwise successful run into Failed; an earlier
    // failure keeps its own code.
    if (!check_.clean() && exit_ == ExitCode::Done) fail(ExitCode::Failed, "the plug-in broke the host's GL state contract (see above)");
    closeWindow();
    return exit_;
}

// Asks for a forward-compatible 4.1 core context, and makes it current before the GL entry points
// are loaded. The swap interval of 1 paces the loop to the display. imguiReady_ lets closeWindow
// shut ImGui down only when it was set up.
bool Viewer::openWindow() {
    glfwSetErrorCallback(&reportGlfwError);
    if (!glfwInit()) return false;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    const std::string title = "fxview - " + (pluginName_.empty() ? o_.pluginPath : pluginName_);
    window_ = glfwCreateWindow(static_cast<int>(o_.windowWidth), static_cast<int>(o_.windowHeight), title.c_str(),
                               nullptr, nullptr);
    if (!window_) return false;
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(1);
    if (!host::loadGLEntryPoints()) return false;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the working folder
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
    ImGui_ImplOpenGL3_Init("#version 410 core");
    imguiReady_ = true;
    return true;
}

// Called at the end of run and from the destructor; window_ is nulled here, so the second call
// returns at once. The context is made current first so that the instance and the GL objects are
// released inside it, and the window is destroyed only after ImGui's back ends.
void Viewer::closeWindow() {
    if (!window_) return;
    glfwMakeContextCurrent(window_);
    instance_.deinstantiate();
    checker_.release();
    timer_.release();
    input_.release();
    target_.release();
    if (imguiReady_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        imguiReady_ = false;
    }
    glfwDestroyWindow(window_);
    window_ = nullptr;
    glfwTerminate();
}

// source_ is replaced only after the new source opens, so a failed open leaves the old source and
// size as they were. Width and height of 0 ask for the source's own size, which width_ and height_
// then take.
bool Viewer::openSource(const std::string& spec, uint32_t width, uint32_t height, std::string* error) {
    std::unique_ptr<toolkit::FrameSource> source = toolkit::openSource(spec, width, height, error);
    if (!source) return false;
    source_ = std::move(source);
    sourceSpec_ = spec;
    // Copies the spec into the panel's text field, cut short to fit its buffer.
    std::snprintf(sourceField_, sizeof sourceField_, "%s", spec.c_str());
    width_ = source_->width();
    height_ = source_->height();
    dirty_ = true;
    return true;
}

// The panel's parameter list is built from the library's own description, which makes it match
// this binary.
bool Viewer::loadPlugin(const std::string& path, std::string* error) {
    if (!lib_.load(path)) {
        *error = "cannot load '" + path + "': " + lib_.error();
        return false;
    }
    std::vector<toolkit::ParamInfo> params;
    if (!toolkit::describeParams(lib_, &params, error)) {
        *error = path + ": " + *error;
        return false;
    }
    if (const kit::PluginInfoStruct* info = lib_.info()) {
        // The name field has a fixed size and need not end in a NUL: the whole field is copied,
        // then cut at the first NUL if there is one.
        pluginName_.assign(reinterpret_cast<const char*>(info->PluginName), sizeof info->PluginName);
        pluginName_ = pluginName_.substr(0, pluginName_.find('\0'));
    }
    panel_.setParams(std::move(params));
    return true;
}

// The order matters: the saved text is checked and its binary staged before the running plug-in is
// touched, so a failure there leaves the old one running. Only after that is the old instance
// removed, the library deinitialised and unloaded, and the new one loaded.
void Viewer::reloadLive() {
    const std::string problems = live_.check();
    if (!problems.empty()) {
        liveError_ = problems;
        message_ = "the saved file does not compile: the last good program keeps running";
        log_ << "fxview: " << problems;
        return;
    }
    // The values shown, by name: a parameter the new text still has keeps its value.
    std::vector<std::pair<std::string, float>> kept;
    // values() holds one entry per parameter, in the same order as params().
    for (size_t i = 0; i < panel_.params().size(); ++i) kept.emplace_back(panel_.params()[i].name, panel_.values()[i]);
    std::string path;
    std::string error;
    if (!live_.stageBinary(&path, &error)) {
        liveError_ = error;
        return;
    }
    check_.before();
    instance_.deinstantiate();
    check_.after("de-instantiation (code 19)");
    if (lib_.loaded()) lib_.call(kit::kFnDeinitialise);
    lib_.unload();
    if (!loadPlugin(path, &error)) {
        liveError_ = error;
        message_ = "the live plug-in did not load";
        return;
    }
    // Only matching names are restored: if the old effect had Gain at 0.7 and the new text has
    // Gain and Hue, Gain returns to 0.7, Hue keeps its default, and any dropped names are lost.
    for (const auto& [name, value] : kept)
        for (const toolkit::ParamInfo& p : panel_.params())
            if (p.name == name) panel_.set(p.index, value);
    if (!makeInstance(&error)) {
        liveError_ = error;
        message_ = "the saved effect did not start";
        return;
    }
    liveError_.clear();
    message_ = "reloaded " + live_.path();
    // The loop logs how long this save took to reach the screen, after the next swap.
    saveToShow_ = true;
}

// Any old instance goes first; then the host framebuffer is sized to the current output size and a
// new instance is made for a viewport of the same size.
bool Viewer::makeInstance(std::string* error) {
    instance_.deinstantiate();
    if (!target_.create(width_, height_)) {
        *error = "cannot make a " + std::to_string(width_) + "x" + std::to_string(height_) + " framebuffer";
        return false;
    }
    check_.before();
    instance_ = lib_.instantiate({0, 0, width_, height_});
    check_.after("instantiation (code 18)");
    if (!instance_.valid()) {
        *error = "the plug-in failed to instantiate (code 18) at " + std::to_string(width_) + "x" + std::to_string(height_);
        return false;
    }
    // A new instance starts from its defaults: send every value the panel shows.
    const auto& params = panel_.params();
    for (size_t i = 0; i < params.size(); ++i) sendParam(params[i].index, panel_.values()[i]);
    dirty_ = true;
    return true;
}

// The panel keeps the value even while there is no instance, so the next makeInstance sends it; a
// refused value is reported in the status line but does not stop the viewer.
void Viewer::sendParam(uint32_t index, float value) {
    panel_.set(index, value);
    if (instance_.valid() && instance_.setParam(index, value) != kit::kFFSuccess) {
        message_ = "the plug-in refused parameter " + std::to_string(index);
    }
    dirty_ = true;
}

bool Viewer::renderPluginFrame(std::string* error) {
    if (!instance_.valid()) return true;  // no instance at this size (said in the status line): nothing to draw
    // The source takes only the low 32 bits of the frame index.
    if (!source_->frame(static_cast<uint32_t>(frameIndex_ & 0xffffffffu), time_, &in_, error)) return false;
    if (!input_.upload(in_)) {
        *error = "cannot upload the input frame";
        return false;
    }
    // bpm / 60 beats a second, four to the bar: at 120 BPM, 3 s after barOrigin_ gives 1.5 bars,
    // so the bar phase sent is 0.5.
    const double beats = (time_ - barOrigin_) * bpm_ / 240.0;  // four beats to the bar
    instance_.setTime(time_);
    instance_.setBeat(bpm_, static_cast<float>(beats - std::floor(beats)));
    target_.bind();
    // Cleared to transparent so that pixels the plug-in leaves alone show the checkerboard.
    target_.clear(0.0f, 0.0f, 0.0f, 0.0f);
    timer_.begin();
    check_.before();
    const uint32_t answer = instance_.processFrame(input_.record(), target_.fbo());
    check_.after("a frame (code 17)");
    timer_.end();
    // Framebuffer 0 is bound again so that the UI and preview draw to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (answer != kit::kFFSuccess) {
        *error = "the plug-in failed a frame (code 17)";
        return false;
    }
    return true;
}

// Pauses, then times each frame from its index rather than by adding dt: with start 0 and 24 fps,
// frame 23 stepped once becomes frame 24 at exactly 1.0 s. A failed frame sets quit_, which ends
// the loop.
void Viewer::step(uint32_t frames) {
    playing_ = false;
    std::string error;
    for (uint32_t i = 0; i < frames && !quit_; ++i) {
        ++frameIndex_;
        time_ = o_.start + static_cast<double>(frameIndex_) / o_.fps;  // as fxrender times frame n
        // Every frame goes through the plug-in, as in a render; the last one is drawn by the loop.
        if (i + 1 < frames && !renderPluginFrame(&error)) fail(ExitCode::Failed, error);
    }
    dirty_ = true;
}

// Reopens the same source at the new size, 0x0 being the source's own, and rebuilds the instance
// for it. On failure no instance is left, so frames draw nothing and the error shows in the status
// line.
void Viewer::setSize(uint32_t width, uint32_t height) {
    std::string error;
    if (!openSource(sourceSpec_, width, height, &error) || !makeInstance(&error)) {
        instance_.deinstantiate();
        message_ = error;
        log_ << "fxview: " << error << "\n";
    }
}

// const, but it advances the mutable counter: if fxview-0000.png and fxview-0001.png exist, it
// returns fxview-0002.png with saves_ left at 3. The error_code form keeps exists() from throwing.
std::string Viewer::nextSavePath() const {
    std::error_code ec;
    for (;;) {
        char name[64];
        std::snprintf(name, sizeof name, "fxview-%04u.png", saves_++);
        const fs::path p = fs::path(o_.saveDir) / name;
        if (!fs::exists(p, ec)) return p.string();
    }
}

bool Viewer::savePng(const std::string& path, std::string* error) {
    // A pending frame is drawn first so the file shows the current values; only the plug-in's
    // output is read, not the window.
    if (dirty_ && !renderPluginFrame(error)) return false;
    dirty_ = false;
    host::Picture picture;
    picture.width = width_;
    picture.height = height_;
    picture.rgba = target_.readRGBA8();
    std::error_code ec;
    // A folder that cannot be made is not reported here.
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    if (!toolkit::writePng(path, picture, error)) return false;
    message_ = "saved " + path;
    return true;
}

// Reads the whole window, panel and status line included, at framebuffer size.
bool Viewer::screenshot(const std::string& path, std::string* error) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    host::Picture picture;
    picture.width = static_cast<uint32_t>(w);
    picture.height = static_cast<uint32_t>(h);
    picture.rgba = host::readWindowRGBA8(picture.width, picture.height);
    // Every fourth byte from index 3 is alpha; setting it to 255 makes the PNG opaque whatever the
    // alpha channel holds.
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    return toolkit::writePng(path, picture, error);
}

bool Viewer::runCommand(const Command& c) {
    std::string error;
    switch (c.kind) {
        case Command::Kind::Param: {
            std::vector<toolkit::ParamSetting> settings;
            std::vector<std::string> warnings;
            if (!toolkit::bindSettings(panel_.params(), {c.text}, &settings, &warnings, &error)) {
                fail(ExitCode::BadInput, o_.scriptPath + ":" + std::to_string(c.line) + ": " + error);
                return false;
            }
            // The same path as a drag on the panel's control.
            for (const toolkit::ParamSetting& s : settings) changes_.emplace_back(s.index, s.value);
            return true;
        }
        // A frame that fails during the step sets quit_, so false here stops the script.
        case Command::Kind::Step: step(c.count); return !quit_;
        case Command::Kind::Size: setSize(c.width, c.height); return true;
        case Command::Kind::SourceSize: setSize(0, 0); return true;
        case Command::Kind::Bpm: bpm_ = static_cast<float>(c.number); dirty_ = true; return true;
        case Command::Kind::Tap:
            // tap() returns true only once it has a tempo; every tap also starts a bar at the
            // current time, which makes the phase 0.
            if (tap_.tap(glfwGetTime())) bpm_ = static_cast<float>(tap_.bpm());
            barOrigin_ = time_;
            return true;
        // The loop holds back the next command until this time, then pauses playback.
        case Command::Kind::Play: playing_ = true; playUntil_ = glfwGetTime() + c.number; return true;
        case Command::Kind::Reset: panel_.reset(&changes_); return true;
        case Command::Kind::Save:
            // Pending parameter changes go out first so the saved image includes them.
            for (const ParamPanel::Change& ch : changes_) sendParam(ch.first, ch.second);
            changes_.clear();
            if (!savePng(c.text, &error)) {
                fail(ExitCode::BadInput, error);
                return false;
            }
            return true;
        case Command::Kind::Screenshot: return true;  // taken by the loop once the window is drawn
        case Command::Kind::WaitSave:
            if (!live_.active()) {
                fail(ExitCode::BadInput, "line " + std::to_string(c.line) + ": wait-save needs a .glsl file to run live");
                return false;
            }
            waitSaveUntil_ = glfwGetTime() + c.number;
            return true;
        case Command::Kind::Quit: quit_ = true; return true;
    }
    return true;
}

void Viewer::handleKeys() {
    const ImGuiIO& io = ImGui::GetIO();
    // A focused ImGui text field keeps the keys, so typing in it neither plays nor saves.
    if (io.WantCaptureKeyboard) return;
    // Dear ImGui 1.86 with the GLFW back end keeps keys by their GLFW numbers.
    if (ImGui::IsKeyPressed(GLFW_KEY_SPACE, false)) playing_ = !playing_;
    // The right arrow repeats while held; space and S act once per press.
    if (ImGui::IsKeyPressed(GLFW_KEY_RIGHT, true)) step(1);
    if (ImGui::IsKeyPressed(GLFW_KEY_S, false)) {
        std::string error;
        if (!savePng(nextSavePath(), &error)) message_ = error;
    }
}

// The panel fills the right strip at full height and cannot be moved or resized;
// PushItemWidth(-140) leaves 140 pixels beside each control for its label.
void Viewer::drawPanel() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - kPanelWidth, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, io.DisplaySize.y));
    ImGui::Begin(pluginName_.empty() ? "Plug-in" : pluginName_.c_str(), nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::PushItemWidth(-140.0f);

    if (live_.active()) {
        ImGui::TextWrapped("live: %s", live_.path().c_str());
        if (!liveError_.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
            ImGui::TextWrapped("%s", liveError_.c_str());
            ImGui::PopStyleColor();
        }
        ImGui::Separator();
    }

    if (ImGui::CollapsingHeader("Source and size", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::InputText("##source", sourceField_, sizeof sourceField_);
        ImGui::SameLine();
        if (ImGui::Button("Open")) {
            std::string error;
            // Open keeps the current output size unless the preset is Source: with 1080p chosen,
            // the new source opens at 1920x1080.
            const uint32_t w = sizePreset_ == 0 ? 0 : width_, h = sizePreset_ == 0 ? 0 : height_;
            if (openSource(sourceField_, w, h, &error) && makeInstance(&error)) message_ = "opened " + sourceSpec_;
            else message_ = error;
        }
        ImGui::TextDisabled("demo, demo-backdrop, a PNG, a folder or a video");
        int preset = sizePreset_;
        if (ImGui::Combo("Output size", &preset, "Source\0" "720p\0" "1080p\0" "4K\0" "Custom\0")) {
            sizePreset_ = preset;
            // Custom (4) only shows the size fields; nothing changes until Apply.
            if (preset == 0) setSize(0, 0);
            else if (preset < 4) setSize(kPresets[preset].width, kPresets[preset].height);
        }
        if (sizePreset_ == 4) {
            ImGui::InputInt2("Custom##size", customSize_);
            ImGui::SameLine();
            if (ImGui::Button("Apply")) {
                // Sizes are clamped to 1..16384 and written back, so the fields show the size that
                // was used.
                customSize_[0] = std::clamp(customSize_[0], 1, 16384);
                customSize_[1] = std::clamp(customSize_[1], 1, 16384);
                setSize(static_cast<uint32_t>(customSize_[0]), static_cast<uint32_t>(customSize_[1]));
            }
        }
    }
    if (ImGui::CollapsingHeader("Transport and tempo", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (ImGui::Button(playing_ ? "Pause" : "Play", ImVec2(70, 0))) playing_ = !playing_;
        ImGui::SameLine();
        if (ImGui::Button("Step")) step(1);
        ImGui::SameLine();
        ImGui::Text("%.3f s  frame %llu", time_, static_cast<unsigned long long>(frameIndex_));
        ImGui::SliderFloat("Speed", &speed_, 0.0f, 4.0f, "%.2f x");
        if (ImGui::InputFloat("BPM", &bpm_, 1.0f, 10.0f, "%.1f")) {
            // Typed or stepped tempos stay within 1 to 1000 BPM.
            bpm_ = std::clamp(bpm_, 1.0f, 1000.0f);
            dirty_ = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("Tap")) {
            if (tap_.tap(glfwGetTime())) bpm_ = static_cast<float>(tap_.bpm());
            barOrigin_ = time_;
            dirty_ = true;
        }
        if (ImGui::Button("Save PNG")) {
            std::string error;
            if (!savePng(nextSavePath(), &error)) message_ = error;
        }
        ImGui::SameLine();
        if (ImGui::Button("Reset to defaults")) panel_.reset(&changes_);
    }
    if (ImGui::CollapsingHeader("Parameters", ImGuiTreeNodeFlags_DefaultOpen)) panel_.draw(&changes_);
    ImGui::PopItemWidth();
    ImGui::End();
}

// The status line lies under the image area only, not the panel. GPU time shows "-" until the
// timer has a result, and fps shows "-" while paused.
void Viewer::drawStatus(int imageWidth, int windowHeight) {
    ImGui::SetNextWindowPos(ImVec2(0.0f, static_cast<float>(windowHeight) - kStatusHeight));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(imageWidth), kStatusHeight));
    ImGui::Begin("##status", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    char plugin[32] = "-";
    if (pluginMs_ >= 0.0) std::snprintf(plugin, sizeof plugin, "%.2f ms", pluginMs_);
    char fps[32] = "-";
    if (playing_ && fps_ > 0.0) std::snprintf(fps, sizeof fps, "%.1f", fps_);
    ImGui::Text("%s  %ux%u  %s fps  plug-in %s (GPU)  %.1f BPM  %s", playing_ ? "playing" : "paused", width_, height_,
                fps, plugin, bpm_, message_.c_str());
    ImGui::End();
}

}  // namespace fxview
