// A video file written with FFmpeg's libraries, on a thread of its own so that converting and encoding one
// frame overlaps rendering the next. The kind follows the file name: .mp4 / .m4v give H.264 in yuv420p for
// players (a transparent picture is seen over black); .mov gives ProRes 4444, .mkv lossless FFV1 RGBA and
// .webm VP9, all three keeping alpha so a keyed result can be layered again. An audio stream can be copied
// through unchanged. The file is written under a temporary name and takes its own only when finish()
// succeeds, so a failed or interrupted run leaves no file that looks complete.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/Texture.h"
#include "host/toolkit/VideoReader.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace fxrender {

// A frame rate or any positive number as a close fraction (29.97 is 30000/1001).
toolkit::Rational rationalOf(double value);

// True for a name this writer can make (by its extension, letter case ignored).
bool isVideoName(const std::string& path);
// True for the name of a video kind this writer cannot make (.avi, .flv, ...), not an existing folder.
bool isOtherVideoName(const std::string& path);
std::string unknownKindMessage(const std::string& path);

struct VideoOut {
    std::string path;
    uint32_t width = 0, height = 0;
    toolkit::Rational timeBase{1, 24};   // of the times given to write()
    toolkit::Rational frameRate{24, 1};  // nominal, for rate control and players
    const AVStream* audio = nullptr;  // a stream whose packets will be copied through, or null
};

class VideoWriter {
public:
    VideoWriter() = default;
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // False with an error naming the file: unknown kind, no encoder, cannot write. `warnings` gets what
    // the file will lack (an audio codec the container cannot hold, a size rounded to even numbers).
    bool open(const VideoOut& out, std::vector<std::string>* warnings, std::string* error);
    bool hasAlpha() const { return alpha_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // Queues a premultiplied picture (rows bottom-up) shown from `ticks` on (in the time base given); its
    // pixels are taken and a used buffer of the same size is handed back in their place. False with the
    // error once the writing thread has failed.
    bool write(host::Picture* picture, int64_t ticks, std::string* error);
    // Queues one packet of the audio stream given to open() (times from the clip's start); takes it over.
    bool writeAudio(AVPacket* packet, std::string* error);
    // Drains the encoder, closes the file and gives it its name.
    bool finish(std::string* error);
    // Stops and removes the unfinished file (also done by the destructor when finish() was not reached).
    void abort();

    // Seconds the writing thread spent per video frame so far: converting, encoding and writing.
    double encodeSeconds() const;
    uint32_t framesWritten() const;

private:
    struct Item {
        host::Picture picture;
        int64_t ticks = 0;
        AVPacket* packet = nullptr;  // an audio packet instead of a picture
        bool last = false;
    };

    void run();
    bool encodeItem(Item& item);
    bool encodeFrame(AVFrame* frame);
    bool failWorker(const std::string& message);
    void stopThread();
    void closeFile();

    std::string path_, partPath_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    toolkit::Rational audioTimeBase_;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    toolkit::Rational timeBase_;
    uint32_t width_ = 0, height_ = 0, pictureWidth_ = 0, pictureHeight_ = 0;
    bool alpha_ = false;
    bool headerWritten_ = false;
    bool finished_ = false;

    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    std::vector<host::Picture> spare_;
    bool failed_ = false;
    std::string workerError_;
    double encodeSeconds_ = 0.0;
    uint32_t frames_ = 0;
};

}  // namespace fxrender
