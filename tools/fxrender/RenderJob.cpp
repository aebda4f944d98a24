#include "tools/fxrender/RenderJob.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "host/GLContext.h"
#include "host/PluginHost.h"
#include "host/Texture.h"
#include "tools/fxrender/ContactSheet.h"
#include "tools/fxrender/FrameSource.h"
#include "tools/fxrender/ParamBinding.h"
#include "tools/fxrender/PngFiles.h"
#include "tools/fxrender/Progress.h"

namespace fxrender {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDefaultFrames = 48;

std::string frameName(uint32_t index, uint32_t frames) {
    int digits = 4;
    for (uint32_t n = frames > 0 ? frames - 1 : 0; n >= 10000; n /= 10) ++digits;
    std::string number = std::to_string(index);
    if (number.size() < static_cast<size_t>(digits)) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    return "frame_" + number + ".png";
}

class Job {
public:
    Job(const RenderOptions& o, std::ostream& log) : o_(o), log_(log) {}

    JobResult run() {
        if (!fs::is_regular_file(o_.pluginPath)) return fail(JobResult::BadInput, "no plug-in binary at '" + o_.pluginPath + "'");
        if (!lib_.load(o_.pluginPath)) return fail(JobResult::BadInput, "cannot load '" + o_.pluginPath + "': " + lib_.error());
        JobResult r = checkSettings();
        if (r != JobResult::Done || o_.listParams) return r;
        r = openInput();
        if (r != JobResult::Done) return r;
        r = render();
        // Code 2 before the binary goes, as a host does when it unloads a plug-in.
        lib_.call(kit::kFnDeinitialise);
        return r;
    }

private:
    JobResult fail(JobResult r, const std::string& message) {
        log_ << "fxrender: error: " << message << "\n";
        return r;
    }

    JobResult checkSettings() {
        std::string error;
        if (!describeParams(lib_, &params_, &error)) return fail(JobResult::BadInput, o_.pluginPath + ": " + error);
        if (o_.listParams) {
            printParams(params_, std::cout);
            return JobResult::Done;
        }
        std::vector<std::string> warnings;
        if (!bindSettings(params_, o_.params, &settings_, &warnings, &error)) return fail(JobResult::BadInput, error);
        for (const std::string& w : warnings) log_ << "fxrender: warning: " << w << "\n";
        return JobResult::Done;
    }

    JobResult openInput() {
        std::string error;
        source_ = openSource(o_.source, o_.width, o_.height, &error);
        if (!source_) return fail(JobResult::BadInput, error);
        frames_ = o_.frames ? o_.frames : (source_->naturalLength() ? source_->naturalLength() : kDefaultFrames);
        sheetPath_ = o_.sheetPath.empty() ? (fs::path(o_.outDir) / "contact-sheet.png").string() : o_.sheetPath;
        std::error_code ec;
        if (o_.writeFrames) fs::create_directories(o_.outDir, ec);
        if (!ec && fs::path(sheetPath_).has_parent_path()) fs::create_directories(fs::path(sheetPath_).parent_path(), ec);
        if (ec) return fail(JobResult::BadInput, "cannot create the output folder: " + ec.message());
        return JobResult::Done;
    }

    JobResult render() {
        const uint32_t w = source_->width(), h = source_->height();
        host::GLContext gl;
        if (!gl.create(4, 1)) {
            return fail(JobResult::Failed,
                        "no OpenGL 4.1 core context; on a machine without a screen run under Xvfb "
                        "(source scripts/xvfb.sh; zi_start_xvfb)");
        }
        host::HostFramebuffer target;
        if (!target.create(w, h)) return fail(JobResult::Failed, "cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " framebuffer");
        ContactSheet sheet(frames_, o_.sheetTiles, o_.sheetColumns, w, h, o_.thumbWidth);
        {
            host::InputTexture input;
            host::Instance instance = lib_.instantiate({0, 0, w, h});
            if (!instance.valid()) return fail(JobResult::Failed, "the plug-in failed to instantiate (code 18)");
            for (const ParamSetting& s : settings_) {
                if (instance.setParam(s.index, s.value) != kit::kFFSuccess) {
                    return fail(JobResult::Failed, "the plug-in refused " + s.name + " = " + std::to_string(s.value));
                }
            }
            Progress progress(frames_, !o_.quiet);
            host::Picture in, out;
            out.width = w;
            out.height = h;
            std::string error;
            for (uint32_t i = 0; i < frames_; ++i) {
                const double t = o_.start + i / o_.fps;
                if (!source_->frame(i, t, &in, &error)) return fail(JobResult::BadInput, error);
                if (!input.create(in)) return fail(JobResult::Failed, "cannot upload frame " + std::to_string(i));
                const double bars = t * o_.bpm / 240.0;  // four beats to the bar
                instance.setTime(t);
                instance.setBeat(static_cast<float>(o_.bpm), static_cast<float>(bars - std::floor(bars)));
                target.bind();
                target.clear(0.0f, 0.0f, 0.0f, 0.0f);
                if (instance.processFrame(input.record(), target.fbo()) != kit::kFFSuccess) {
                    progress.finish();
                    return fail(JobResult::Failed, "the plug-in failed frame " + std::to_string(i) + " (code 17)");
                }
                out.rgba = target.readRGBA8();
                if (o_.writeFrames) {
                    const std::string path = (fs::path(o_.outDir) / frameName(i, frames_)).string();
                    if (!writePng(path, out, &error)) return fail(JobResult::Failed, error);
                }
                sheet.add(i, out);
                progress.update(i + 1);
            }
            progress.finish();
            if (instance.deinstantiate() != kit::kFFSuccess) log_ << "fxrender: warning: de-instantiation (code 19) failed\n";
        }
        std::string error;
        if (!writePng(sheetPath_, sheet.picture(), &error)) return fail(JobResult::Failed, error);
        if (!o_.quiet) {
            log_ << "fxrender: " << frames_ << (frames_ == 1 ? " frame of " : " frames of ") << w << "x" << h << " from " << o_.source;
            if (o_.writeFrames) log_ << " in " << o_.outDir << "/";
            log_ << ", contact sheet " << sheetPath_ << "\n";
        }
        return JobResult::Done;
    }

    const RenderOptions& o_;
    std::ostream& log_;
    host::PluginLibrary lib_;
    std::vector<ParamInfo> params_;
    std::vector<ParamSetting> settings_;
    std::unique_ptr<FrameSource> source_;
    uint32_t frames_ = 0;
    std::string sheetPath_;
};

}  // namespace

JobResult runJob(const RenderOptions& options, std::ostream& log) { return Job(options, log).run(); }

}  // namespace fxrender
