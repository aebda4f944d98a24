/*
 * Wraps a VideoReader as a FrameSource that answers by time: it holds the frame showing now and
 * the next decoded one, and moves on while the next one's time has been reached. Times wrap at the
 * loop length, which starts as the reader's duration and is set once the last frame has been read
 * if that duration is unknown or too short. A request earlier than the current frame rewinds and
 * decodes again from the start.
 */
#include "host/toolkit/VideoSource.h"

#include <cmath>

#include "host/toolkit/VideoReader.h"

namespace toolkit {

namespace {

class VideoSource : public FrameSource {
public:
    uint32_t width() const override { return reader_.width(); }
    uint32_t height() const override { return reader_.height(); }
    uint32_t naturalLength() const override { return reader_.frameCountHint(); }
    VideoReader* video() override { return &reader_; }

    bool open(const std::string& path, uint32_t w, uint32_t h, bool keepAudio, std::string* error) {
        if (!reader_.open(path, w, h, keepAudio, error)) return false;
        loop_ = reader_.duration();
        return true;
    }

    // The frame showing at `seconds` into the clip, the clip repeating; going back in time starts it over.
    bool frame(uint32_t, double seconds, host::Picture* picture, std::string* error) override {
        double t = std::max(0.0, seconds);
        if (loop_ > 0.0) t = std::fmod(t, loop_);
        // A first call, or a time before the current frame such as after wrapping, restarts
        // decoding from the clip's start.
        if ((!started_ || t < currentTime_) && !start(error)) return false;
        // Several frames can be passed in one call when the time jumps ahead, the last one reached
        // being shown.
        while (havePending_ && pendingTime_ <= t) {
            std::swap(current_, pending_);
            currentTime_ = pendingTime_;
            if (!readPending(error)) return false;
        }
        *picture = current_;
        return true;
    }

private:
    bool start(std::string* error) {
        // Only a restart rewinds; the first start decodes straight from the freshly opened file.
        if (started_ && !reader_.rewind(error)) return false;
        started_ = true;
        int64_t ticks = 0;
        switch (reader_.next(&current_, &ticks, &currentTime_, error)) {
            case VideoReader::Result::Frame: break;
            case VideoReader::Result::End: *error = "no picture could be decoded"; return false;
            case VideoReader::Result::Failed: return false;
        }
        currentTime_ = 0.0;  // the first frame shows from the start
        return readPending(error);
    }

    bool readPending(std::string* error) {
        int64_t ticks = 0;
        switch (reader_.next(&pending_, &ticks, &pendingTime_, error)) {
            case VideoReader::Result::Frame: havePending_ = true; return true;
            case VideoReader::Result::Failed: return false;
            case VideoReader::Result::End: break;
        }
        havePending_ = false;
        // The clip lasts until its last frame has been shown for one frame time.
        if (loop_ <= currentTime_) {
            const Rational r = reader_.frameRate();
            loop_ = currentTime_ + (r.num > 0 ? double(r.den) / r.num : 1.0 / 25.0);
        }
        return true;
    }

    VideoReader reader_;
    host::Picture current_, pending_;
    double currentTime_ = 0.0, pendingTime_ = 0.0;
    bool havePending_ = false;
    bool started_ = false;
    double loop_ = 0.0;
};

}  // namespace

// Null, with *error set by the reader, when the file cannot be opened.
std::unique_ptr<FrameSource> openVideoSource(const std::string& path, uint32_t width, uint32_t height, bool keepAudio,
                                             std::string* error) {
    auto source = std::make_unique<VideoSource>();
    if (!source->open(path, width, height, keepAudio, error)) return nullptr;
    return source;
}

}  // namespace toolkit
