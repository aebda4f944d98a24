// A video file read with FFmpeg's libraries: the first video stream decoded frame by frame in stream order,
// each frame scaled to the wanted size as premultiplied RGBA8 (rows bottom-up, as GL and the plug-in use
// them) with its time from the stream's own timestamps, so clips with a variable frame rate stay in step.
// Clips with an alpha channel keep it; opaque clips come with alpha 1. The packets of the first audio
// stream are kept as they are read, for a writer that copies them through.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "host/Texture.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace toolkit {

// A time base as a fraction of a second.
struct Rational {
    int num = 0;
    int den = 1;
};

class VideoReader {
public:
    VideoReader() = default;
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Opens the file; width/height 0 keep the clip's own size. With `keepAudio` the first audio stream's
    // packets are gathered for takeAudioPacket(). False with an error naming the file and the fault.
    bool open(const std::string& path, uint32_t width, uint32_t height, bool keepAudio, std::string* error);

    enum class Result { Frame, End, Failed };
    // The next frame in presentation order; `ticks` is its time in timeBase() from the clip's start,
    // `seconds` the same in seconds.
    Result next(host::Picture* picture, int64_t* ticks, double* seconds, std::string* error);
    // Back to the clip's start (for looping).
    bool rewind(std::string* error);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t clipWidth() const;
    uint32_t clipHeight() const;
    Rational timeBase() const { return timeBase_; }
    Rational frameRate() const { return frameRate_; }  // the stream's average rate; 0/1 when unknown
    double duration() const { return duration_; }     // seconds, 0 when unknown
    uint32_t frameCountHint() const { return frameCountHint_; }  // from the container; 0 when unknown
    bool hasAlpha() const { return hasAlpha_; }
    const std::string& codecName() const { return codecName_; }

    // The audio stream being kept (null without one) and its packets so far, oldest first, with times
    // moved so that the clip starts at 0. The caller frees a taken packet (av_packet_free).
    const AVStream* audioStream() const;
    AVPacket* takeAudioPacket();
    // Reads the rest of the file for its audio packets (after the last video frame wanted).
    void readRemainingAudio();

private:
    bool readPacket(std::string* error, bool* end);
    bool convert(const AVFrame* frame, host::Picture* picture, std::string* error);
    void close();

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    int64_t videoStart_ = 0;  // stream ticks of the clip's start
    int64_t audioStart_ = 0;
    int64_t lastTicks_ = -1;
    bool flushing_ = false;   // the demuxer is done; the decoder is being drained
    bool drained_ = false;
    uint32_t width_ = 0, height_ = 0;
    Rational timeBase_;
    Rational frameRate_{0, 1};
    double duration_ = 0.0;
    uint32_t frameCountHint_ = 0;
    bool hasAlpha_ = false;
    std::string codecName_;
    std::deque<AVPacket*> audio_;
};

}  // namespace toolkit
