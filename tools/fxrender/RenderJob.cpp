/*
 * Runs one render. It loads the plug-in, binds --param settings to its parameters and opens the
 * source and output. It then drives a GL context frame by frame: fetch a picture and its time,
 * upload it, set time and beat, and let the plug-in draw into a host framebuffer. Each result is
 * read back through a ring of asynchronous buffers and delivered to PNG files, the contact sheet
 * and, in video builds, a video writer. Job holds the state these stages share. The signal handler
 * only sets an atomic flag, which the frame loop checks between frames.
 */
#include "tools/fxrender/RenderJob.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include <GL/glew.h>

#include "host/GLContext.h"
#include "host/PluginHost.h"
#include "host/Texture.h"
#include "tools/fxrender/ContactSheet.h"
#include "host/toolkit/FrameSource.h"
#include "host/toolkit/ParamBinding.h"
#include "host/toolkit/PngFiles.h"
#include "tools/fxrender/Progress.h"
#include "host/toolkit/AsyncReadback.h"
#include "host/toolkit/GpuFrameTimer.h"
#include "host/toolkit/InputUpload.h"
#include "tools/fxrender/RenderStats.h"
#include "host/toolkit/StateCheck.h"
#if ZI_WITH_VIDEO
#include "host/toolkit/VideoReader.h"
#include "tools/fxrender/VideoWriter.h"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#endif

namespace fxrender {

namespace {

namespace fs = std::filesystem;

// Frame count used when neither --frames nor the source gives one.
constexpr uint32_t kDefaultFrames = 48;

// Set by the SIGINT/SIGTERM handler. Being atomic, it can be written from the handler and read in
// the frame loop with well-defined behaviour.
std::atomic<bool> stopFlag{false};

extern "C" void onStopSignal(int) { stopFlag = true; }

bool stopRequested() { return stopFlag.load(); }

// Pads to at least four digits, adding one per extra decimal digit of the last index, so names
// sort in frame order. With 20000 frames, frame 42 is frame_00042.png; 0 frames counts as four
// digits.
std::string frameName(uint32_t index, uint32_t frames) {
    int digits = 4;
    for (uint32_t n = frames > 0 ? frames - 1 : 0; n >= 10000; n /= 10) ++digits;
    std::string number = std::to_string(index);
    if (number.size() < static_cast<size_t>(digits)) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    return "frame_" + number + ".png";
}

class Job {
public:
    // check_ is on when asked for or when the toolkit's default turns it on. o is held by
    // reference and must outlive the Job.
    Job(const RenderOptions& o, std::ostream& log)
        : o_(o), log_(log), check_(o.checkGlState || toolkit::kCheckStateByDefault, log, "fxrender") {}

    JobResult run() {
        if (!fs::is_regular_file(o_.pluginPath)) return fail(JobResult::BadInput, "no plug-in binary at '" + o_.pluginPath + "'");
        if (!lib_.load(o_.pluginPath)) return fail(JobResult::BadInput, "cannot load '" + o_.pluginPath + "': " + lib_.error());
        JobResult r = checkSettings();
        // --list-params stops here, after printing, without the input ever being opened.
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
        if (!toolkit::describeParams(lib_, &params_, &error)) return fail(JobResult::BadInput, o_.pluginPath + ": " + error);
        if (o_.listParams) {
            toolkit::printParams(params_, std::cout);
            return JobResult::Done;
        }
        std::vector<std::string> warnings;
        // Binding errors fail the job, while bindSettings' warnings are only logged.
        if (!toolkit::bindSettings(params_, o_.params, &settings_, &warnings, &error)) return fail(JobResult::BadInput, error);
        for (const std::string& w : warnings) log_ << "fxrender: warning: " << w << "\n";
        return JobResult::Done;
    }

    JobResult openInput() {
        std::string error;
#if ZI_WITH_VIDEO
        // Whether the output is a video is decided by the --out name alone; names matched by
        // isOtherVideoName stop the job here.
        videoOut_ = isVideoName(o_.outDir);
        if (isOtherVideoName(o_.outDir)) return fail(JobResult::BadInput, unknownKindMessage(o_.outDir));
#endif
        source_ = toolkit::openSource(o_.source, o_.width, o_.height, &error, videoOut_);
        if (!source_) return fail(JobResult::BadInput, error);
        clip_ = source_->video();
        if (clip_) {
            // A clip is rendered whole unless --frames asks for fewer.
            frames_ = o_.frames;
            // frames_ stays 0 unless --frames was given, which fetch reads as no limit. expected_
            // is only an estimate and may be 0.
            expected_ = frames_ ? frames_ : estimatedClipFrames();
        } else {
            // Otherwise the order is --frames, then the source's own length, then 48.
            frames_ = o_.frames ? o_.frames : (source_->naturalLength() ? source_->naturalLength() : kDefaultFrames);
            expected_ = frames_;
        }
        writeFrames_ = o_.writeFrames && !videoOut_;
        // An explicit --sheet always wins. The default sheet goes into the frame folder, and a
        // video output gets none unless one is asked for.
        if (!o_.sheetPath.empty()) sheetPath_ = o_.sheetPath;
        else if (!videoOut_) sheetPath_ = (fs::path(o_.outDir) / "contact-sheet.png").string();
        std::error_code ec;
        if (writeFrames_) fs::create_directories(o_.outDir, ec);
        // Testing ec first keeps a failed frame-folder creation from being overwritten by the
        // sheet folder's result.
        if (!ec && !sheetPath_.empty() && fs::path(sheetPath_).has_parent_path()) {
            fs::create_directories(fs::path(sheetPath_).parent_path(), ec);
        }
        if (ec) return fail(JobResult::BadInput, "cannot create the output folder: " + ec.message());
        return JobResult::Done;
    }

    uint32_t estimatedClipFrames() const {
#if ZI_WITH_VIDEO
        if (clip_->frameCountHint()) return clip_->frameCountHint();
        const toolkit::Rational r = clip_->frameRate();
        // Duration times frame rate: 10 s at 30000/1001 fps gives round(299.7) = 300. A result of
        // 0 means unknown.
        if (r.num > 0 && clip_->duration() > 0) return static_cast<uint32_t>(std::lround(clip_->duration() * r.num / r.den));
#endif
        return 0;
    }

    // The next input frame and its time: the clip's own, or frame n at start + n / fps. False at the end.
    bool fetch(uint32_t index, host::Picture* in, double* seconds, int64_t* ticks, JobResult* result) {
        std::string error;
        StageTimer timer(stats(), RenderStats::Decode);
        // With a limit set, index frames_ ends the input even when the source has more.
        if (frames_ && index >= frames_) return false;
#if ZI_WITH_VIDEO
        if (clip_) {
            double clipSeconds = 0.0;
            switch (clip_->next(in, ticks, &clipSeconds, &error)) {
                // Clip time is shifted by --start, the same offset non-clip sources get.
                case toolkit::VideoReader::Result::Frame: *seconds = o_.start + clipSeconds; return true;
                case toolkit::VideoReader::Result::End:
                    clipEnded_ = true;
                    // An end before any frame is an error. A later end is the normal end of the
                    // clip, recorded in clipEnded_ for the audio tail.
                    if (index == 0) *result = fail(JobResult::BadInput, "'" + o_.source + "': no picture could be decoded");
                    return false;
                case toolkit::VideoReader::Result::Failed: *result = fail(JobResult::BadInput, error); return false;
            }
        }
#endif
        *seconds = o_.start + index / o_.fps;
        *ticks = index;
        // Non-clip sources get evenly spaced times: at 24 fps and start 0, frame 12 is 0.5 s.
        // Their ticks are the frame index, matching the video time base set for them.
        if (!source_->frame(index, *seconds, in, &error)) {
            *result = fail(JobResult::BadInput, error);
            return false;
        }
        return true;
    }

    RenderStats* stats() { return o_.stats ? &stats_ : nullptr; }

    // A finished frame: PNG file, contact sheet, video. The picture's pixels may be swapped for a used buffer.
    bool deliver(uint32_t index, int64_t ticks, host::Picture* out, ContactSheet* sheet, JobResult* result) {
        std::string error;
        if (writeFrames_) {
            StageTimer timer(stats(), RenderStats::PngWrite);
            // Naming by the larger of frames_ and expected_ gives every file of a run the same
            // number of digits.
            const std::string path = (fs::path(o_.outDir) / frameName(index, std::max(frames_, expected_))).string();
            if (!toolkit::writePng(path, *out, &error)) {
                *result = fail(JobResult::Failed, error);
                return false;
            }
        }
        // The PNG and the sheet come before the writer, whose write may swap out's pixels.
        if (!sheetPath_.empty()) sheet->add(index, *out);
#if ZI_WITH_VIDEO
        if (writer_) {
            StageTimer timer(stats(), RenderStats::Queue);
            if (!writer_->write(out, ticks, &error)) {
                *result = fail(JobResult::BadInput, error);
                return false;
            }
        }
#else
        (void)ticks;
#endif
        return true;
    }

#if ZI_WITH_VIDEO
    JobResult openWriter(uint32_t w, uint32_t h) {
        VideoOut out;
        out.path = o_.outDir;
        out.width = w;
        out.height = h;
        if (clip_) {
            out.timeBase = clip_->timeBase();
            // A clip keeps its own time base, so its ticks pass through unchanged. The rate falls
            // back to --fps when the clip states none.
            out.frameRate = clip_->frameRate().num > 0 ? clip_->frameRate() : rationalOf(o_.fps);
            out.audio = clip_->audioStream();
        } else {
            out.frameRate = rationalOf(o_.fps);
            // The time base is the reciprocal of the frame rate, giving one tick per frame to
            // match ticks = index from fetch.
            out.timeBase = {out.frameRate.den, out.frameRate.num};
        }
        writer_ = std::make_unique<VideoWriter>();
        std::vector<std::string> warnings;
        std::string error;
        const bool opened = writer_->open(out, &warnings, &error);
        for (const std::string& warning : warnings) log_ << "fxrender: warning: " << warning << "\n";
        if (!opened) return fail(JobResult::BadInput, error);
        return JobResult::Done;
    }

    // Sound read so far goes to the writer; with `upTo` >= 0 only packets starting before that many seconds.
    bool passAudio(double upTo, JobResult* result) {
        if (!clip_ || !writer_) return true;
        const AVStream* stream = clip_->audioStream();
        std::string error;
        while (AVPacket* p = clip_->takeAudioPacket()) {
            // Packets without a timestamp always pass. Those starting at or after upTo are freed
            // and dropped.
            if (upTo >= 0.0 && p->pts != AV_NOPTS_VALUE && p->pts * av_q2d(stream->time_base) >= upTo) {
                av_packet_free(&p);
                continue;
            }
            if (!writer_->writeAudio(p, &error)) {
                *result = fail(JobResult::BadInput, error);
                return false;
            }
        }
        return true;
    }
#endif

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
        // expected_ may be 0 for a clip of unknown length. The sheet then counts one frame and
        // shows only frame 0.
        ContactSheet sheet(std::max(expected_, 1u), o_.sheetTiles, o_.sheetColumns, w, h, o_.thumbWidth);
        const auto started = std::chrono::steady_clock::now();
        JobResult result = JobResult::Done;
        uint32_t done = 0;
        {
            // These objects hold GL resources. The block ends their lives before gl's, so they are
            // destroyed while the context still exists.
            toolkit::InputUpload input;
            toolkit::AsyncReadback readback;
            toolkit::GpuFrameTimer timer;
            if (!readback.create(w, h)) return fail(JobResult::Failed, "cannot make the read-back buffers");
            if (o_.stats) timer.create();
            check_.before();
            // Each plug-in call is bracketed by check_.before and check_.after, which compare the
            // host's GL state around it.
            host::Instance instance = lib_.instantiate({0, 0, w, h});
            check_.after("instantiation (code 18)");
            if (!instance.valid()) return fail(JobResult::Failed, "the plug-in failed to instantiate (code 18)");
            // Settings are sent once, before the first frame, and any refusal fails the job.
            for (const toolkit::ParamSetting& s : settings_) {
                if (instance.setParam(s.index, s.value) != kit::kFFSuccess) {
                    return fail(JobResult::Failed, "the plug-in refused " + s.name + " = " + std::to_string(s.value));
                }
            }
#if ZI_WITH_VIDEO
            // The writer opens only after instantiation and settings succeed, so neither failure
            // leaves an output open.
            if (videoOut_ && (result = openWriter(w, h)) != JobResult::Done) return result;
#endif
            Progress progress(expected_, !o_.quiet);
            host::Picture in, out;
            // Ticks of frames whose read-back is still in flight, in the same slot order as the
            // read-back ring.
            std::array<int64_t, toolkit::AsyncReadback::kSlots> pendingTicks{};
            uint32_t index = 0;
            double seconds = 0.0, lastSeconds = 0.0;
            int64_t ticks = 0;
            bool ok = true;
            // fetch may set result as it stops. stopRequested ends the loop between frames, never
            // in the middle of one.
            while (ok && !stopRequested() && fetch(index, &in, &seconds, &ticks, &result)) {
                {
                    StageTimer t(stats(), RenderStats::Upload);
                    if (!input.upload(in)) return fail(JobResult::Failed, "cannot upload frame " + std::to_string(index));
                }
                // At 120 bpm, 3 s is 1.5 bars, so the phase sent is 0.5, the position within the
                // current bar.
                const double bars = seconds * o_.bpm / 240.0;  // four beats to the bar
                instance.setTime(seconds);
                instance.setBeat(static_cast<float>(o_.bpm), static_cast<float>(bars - std::floor(bars)));
                target.bind();
                // Cleared to transparent black each frame, so anything the plug-in does not draw
                // has alpha 0.
                target.clear(0.0f, 0.0f, 0.0f, 0.0f);
                uint32_t answer = 0;
                {
                    StageTimer t(stats(), RenderStats::PluginCall);
                    timer.begin();
                    check_.before();
                    answer = instance.processFrame(input.record(), target.fbo());
                    check_.after("a frame (code 17)");
                    timer.end();
                    // With --stats the frame is finished here, so its GPU work is not counted as read-back.
                    if (o_.stats) glFinish();
                }
                if (answer != kit::kFFSuccess) {
                    progress.finish();
                    return fail(JobResult::Failed, "the plug-in failed frame " + std::to_string(index) + " (code 17)");
                }
                // Reads the older query only if it has finished, so the loop never stalls here.
                if (o_.stats) timer.latestMs();
                {
                    StageTimer t(stats(), RenderStats::Readback);
                    readback.start(target.fbo());
                }
                pendingTicks[index % toolkit::AsyncReadback::kSlots] = ticks;
                // The frame before this one has had a whole frame's time to arrive.
                if (readback.pending() == toolkit::AsyncReadback::kSlots) {
                    // With all K slots full, the oldest frame is index + 1 - K; if K were 2,
                    // starting frame 5 would collect frame 4.
                    const uint32_t ready = index + 1 - toolkit::AsyncReadback::kSlots;
                    {
                        StageTimer t(stats(), RenderStats::Readback);
                        readback.collect(&out);
                    }
                    ok = deliver(ready, pendingTicks[ready % toolkit::AsyncReadback::kSlots], &out, &sheet, &result);
                }
#if ZI_WITH_VIDEO
                ok = ok && passAudio(-1.0, &result);
#endif
                lastSeconds = seconds;
                ++index;
                progress.update(index, expected_);
            }
            // The last frames still in the read-back buffers.
            while (ok && readback.pending() > 0) {
                // Oldest first: with 2 pending after index reached 10, frames 8 and then 9 are
                // delivered.
                const uint32_t ready = index - static_cast<uint32_t>(readback.pending());
                readback.collect(&out);
                ok = deliver(ready, pendingTicks[ready % toolkit::AsyncReadback::kSlots], &out, &sheet, &result);
            }
            progress.finish();
            done = index;
            // A stop counts as a failure, so no sheet or summary follows. A loop that ended on an
            // error keeps that error instead.
            if (ok && result == JobResult::Done && stopRequested()) result = fail(JobResult::Failed, "stopped before the end");
            if (ok && result == JobResult::Done && done == 0) result = fail(JobResult::BadInput, "'" + o_.source + "' gave no frame");
#if ZI_WITH_VIDEO
            if (writer_ && result == JobResult::Done) {
                // Sound after the last picture belongs to the clip only when the whole clip was rendered.
                clip_ ? clip_->readRemainingAudio() : void();
                const toolkit::Rational r = clip_ ? clip_->frameRate() : toolkit::Rational{0, 1};
                const double frameTime = r.num > 0 ? double(r.den) / r.num : 1.0 / o_.fps;
                // When the whole clip was rendered, all remaining sound is written. Otherwise only
                // sound up to the end of the last picture in clip time: a last frame at 4.00 s at
                // 25 fps cuts at 4.04 s.
                passAudio(clipEnded_ ? -1.0 : lastSeconds - o_.start + frameTime, &result);
                std::string error;
                if (result == JobResult::Done && !writer_->finish(&error)) result = fail(JobResult::BadInput, error);
                stats_.encodeSeconds = writer_->encodeSeconds();
                stats_.encodedFrames = writer_->framesWritten();
            }
            // On any failure the partial video is given up, and the log says so.
            if (writer_ && result != JobResult::Done) {
                writer_->abort();
                log_ << "fxrender: " << o_.outDir << " not written\n";
            }
#else
            (void)lastSeconds;
#endif
            if (o_.stats) {
                timer.finalMs();
                stats_.pluginGpuMs = timer.totalMs();
                stats_.pluginGpuFrames = timer.count();
            }
            check_.before();
            // Reached after the loop and output steps whatever result they left; a failure here is
            // only a warning.
            const uint32_t gone = instance.deinstantiate();
            check_.after("de-instantiation (code 19)");
            if (gone != kit::kFFSuccess) log_ << "fxrender: warning: de-instantiation (code 19) failed\n";
        }
        // Failures return before the sheet is written, so a sheet file appears only for a finished
        // render.
        if (result != JobResult::Done) return result;
        stats_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        stats_.frames = done;
        std::string error;
        if (!sheetPath_.empty() && !toolkit::writePng(sheetPath_, sheet.picture(), &error)) return fail(JobResult::Failed, error);
        if (o_.stats) stats_.print(log_, w, h);
        if (!o_.quiet) {
            log_ << "fxrender: " << done << (done == 1 ? " frame of " : " frames of ") << w << "x" << h << " from " << o_.source;
            if (writeFrames_ || videoOut_) log_ << " in " << o_.outDir << (videoOut_ ? "" : "/");
            if (!sheetPath_.empty()) log_ << ", contact sheet " << sheetPath_;
            log_ << "\n";
        }
        // A broken GL state contract fails the job even though all output has already been
        // written.
        if (!check_.clean()) return fail(JobResult::Failed, "the plug-in broke the host's GL state contract (see above)");
        return JobResult::Done;
    }

    const RenderOptions& o_;
    std::ostream& log_;
    toolkit::StateCheck check_;
    host::PluginLibrary lib_;
    std::vector<toolkit::ParamInfo> params_;
    std::vector<toolkit::ParamSetting> settings_;
    std::unique_ptr<toolkit::FrameSource> source_;
    // Null unless the source is a clip; taken from source_, which lives as long as the Job.
    toolkit::VideoReader* clip_ = nullptr;
    bool clipEnded_ = false;
    bool videoOut_ = false;
    bool writeFrames_ = true;
    uint32_t frames_ = 0;    // 0: the whole clip
    uint32_t expected_ = 0;  // for the progress bar and the contact sheet; 0 when unknown
    std::string sheetPath_;
    RenderStats stats_;
#if ZI_WITH_VIDEO
    std::unique_ptr<VideoWriter> writer_;
#endif
};

}  // namespace

JobResult runJob(const RenderOptions& options, std::ostream& log) { return Job(options, log).run(); }

void stopOnInterrupt() {
    // Both signals only set stopFlag. The loop then delivers the frames already in flight, and the
    // job ends with "stopped before the end".
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

}  // namespace fxrender
