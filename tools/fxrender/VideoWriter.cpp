/*
 * Writes a video file through FFmpeg. open() picks the container, the first encoder this build has
 * and the first pixel format that encoder takes, all by file extension. It then writes the header
 * to a '.partial' file and starts a worker thread. write() and writeAudio() push items onto a
 * queue guarded by mutex_ and signalled through changed_, and the worker converts, encodes and
 * muxes them in queue order. A worker failure is kept in failed_ and workerError_ and returned by
 * the caller's next call. finish() queues a final marker, joins the worker, writes the trailer and
 * renames the file; abort() and the destructor remove it instead.
 */
#include "tools/fxrender/VideoWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "host/toolkit/PngFiles.h"

namespace fxrender {

namespace {

namespace fs = std::filesystem;

// Caps the pictures waiting for the worker, so the renderer blocks in write() instead of piling up
// frames; queued audio packets do not count.
constexpr size_t kQueuedPictures = 3;
constexpr const char* kUnknownKind = "cannot write this kind of video; use a name ending in .mp4, .m4v, .mov, .mkv or .webm";

// alpha marks the kinds whose formats keep transparency; for these, encodeItem unpremultiplies
// each picture before converting it.
struct Kind {
    const char* extension;
    std::vector<const char*> encoders;  // the first one this FFmpeg has is used
    std::vector<AVPixelFormat> formats; // the first one the encoder takes is used
    bool alpha;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {".mp4", {"libx264", "h264", "mpeg4"}, {AV_PIX_FMT_YUV420P}, false},
        {".m4v", {"libx264", "h264", "mpeg4"}, {AV_PIX_FMT_YUV420P}, false},
        {".mov", {"prores_ks", "png", "qtrle"}, {AV_PIX_FMT_YUVA444P10LE, AV_PIX_FMT_RGBA, AV_PIX_FMT_ARGB}, true},
        {".mkv", {"ffv1"}, {AV_PIX_FMT_BGRA, AV_PIX_FMT_YUVA444P}, true},
        {".webm", {"libvpx-vp9"}, {AV_PIX_FMT_YUVA420P}, true},
    };
    return k;
}

// Keeps the dot: 'Out.MP4' gives '.mp4', and a name without an extension gives an empty string.
std::string lowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

const Kind* kindOf(const std::string& path) {
    const std::string ext = lowerExtension(path);
    for (const Kind& k : kinds()) {
        if (ext == k.extension) return &k;
    }
    return nullptr;
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool takes(const AVCodec* codec, AVPixelFormat format) {
    // An encoder that lists no pixel formats is taken to accept any.
    if (!codec->pix_fmts) return true;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == format) return true;
    }
    return false;
}

AVRational av(toolkit::Rational r) { return AVRational{r.num, r.den}; }

}  // namespace

bool isVideoName(const std::string& path) { return kindOf(path) != nullptr; }

bool isOtherVideoName(const std::string& path) {
    // Names this writer can make, names without an extension and existing folders are excluded.
    // Any other name counts when FFmpeg guesses a container with a video codec that is not its
    // image-sequence muxer 'image2'.
    if (kindOf(path) || lowerExtension(path).empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return false;
    const AVOutputFormat* f = av_guess_format(nullptr, path.c_str(), nullptr);
    return f && f->video_codec != AV_CODEC_ID_NONE && std::string(f->name) != "image2";
}

std::string unknownKindMessage(const std::string& path) { return "'" + path + "': " + kUnknownKind; }

toolkit::Rational rationalOf(double value) {
    // The denominator is bounded by 100000. Zero or negative input fails the sign test and gives
    // 24/1; for example, 0 yields 0/1.
    const AVRational r = av_d2q(value, 100000);
    return r.num > 0 && r.den > 0 ? toolkit::Rational{r.num, r.den} : toolkit::Rational{24, 1};
}

VideoWriter::~VideoWriter() {
    // A failed open() or a run that never reached finish() ends here: abort() joins any worker,
    // frees what was allocated and removes the partial file.
    if (!finished_) abort();
}

bool VideoWriter::open(const VideoOut& out, std::vector<std::string>* warnings, std::string* error) {
    av_log_set_level(AV_LOG_ERROR);
    path_ = out.path;
    // All writing goes to this name; finish() renames it to path_ only on success.
    partPath_ = out.path + ".partial";
    const std::string where = "'" + out.path + "': ";
    const Kind* kind = kindOf(out.path);
    if (!kind) {
        *error = where + kUnknownKind;
        return false;
    }
    const AVCodec* codec = nullptr;
    // Encoders are tried in list order. A build without libx264 writes .mp4 with 'h264', and
    // failing that with 'mpeg4'.
    for (const char* name : kind->encoders) {
        if ((codec = avcodec_find_encoder_by_name(name))) break;
    }
    if (!codec) {
        *error = where + "this FFmpeg has no encoder for " + kind->extension + " files (" + kind->encoders.front() + ")";
        return false;
    }
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    for (AVPixelFormat f : kind->formats) {
        if (takes(codec, f)) {
            pixelFormat = f;
            break;
        }
    }
    if (pixelFormat == AV_PIX_FMT_NONE) {
        *error = where + "the '" + codec->name + "' encoder takes none of the picture formats fxrender gives";
        return false;
    }
    alpha_ = kind->alpha;
    pictureWidth_ = out.width;
    pictureHeight_ = out.height;
    width_ = out.width;
    height_ = out.height;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(pixelFormat);
    if (desc->log2_chroma_w || desc->log2_chroma_h) {
        // Subsampled chroma needs even sides: the picture is scaled to the even size just below.
        width_ = std::max(2u, width_ & ~1u);
        height_ = std::max(2u, height_ & ~1u);
        // Example: 641x361 becomes 640x360, and a side of 1 becomes 2; the warning is added only
        // when a side changed.
        if (width_ != out.width || height_ != out.height) {
            warnings->push_back(where + std::string(codec->name) + " needs even sides: written at " + std::to_string(width_) +
                                "x" + std::to_string(height_));
        }
    }

    std::error_code ec;
    const fs::path parent = fs::path(out.path).parent_path();
    // A failure here is ignored; avio_open below then cannot create the file and reports it.
    if (!parent.empty()) fs::create_directories(parent, ec);
    // The container is guessed from the final name because the '.partial' suffix names no kind;
    // the context itself writes to the partial name.
    const AVOutputFormat* container = av_guess_format(nullptr, out.path.c_str(), nullptr);
    int r = avformat_alloc_output_context2(&format_, container, nullptr, partPath_.c_str());
    if (r < 0 || !format_) {
        *error = where + "cannot set up the file (" + avError(r) + ")";
        return false;
    }

    encoder_ = avcodec_alloc_context3(codec);
    timeBase_ = out.timeBase;
    encoder_->width = static_cast<int>(width_);
    encoder_->height = static_cast<int>(height_);
    encoder_->pix_fmt = pixelFormat;
    encoder_->time_base = av(out.timeBase);
    encoder_->framerate = av(out.frameRate);
    encoder_->sample_aspect_ratio = AVRational{1, 1};
    encoder_->thread_count = 0;
    // YUV formats are tagged BT.709 limited range, matching the scaler setup below; RGB formats
    // get no tags.
    if (!(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        encoder_->colorspace = AVCOL_SPC_BT709;
        encoder_->color_primaries = AVCOL_PRI_BT709;
        encoder_->color_trc = AVCOL_TRC_BT709;
        encoder_->color_range = AVCOL_RANGE_MPEG;
    }
    // This must be set before avcodec_open2 so that the encoder puts its headers into extradata
    // for such containers.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    const std::string name = codec->name;
    if (name == "libx264") {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "18", 0);
    } else if (name == "prores_ks") {
        av_dict_set(&options, "profile", "4444", 0);
        av_dict_set(&options, "alpha_bits", "16", 0);
        av_dict_set(&options, "vendor", "apl0", 0);
    } else if (name == "libvpx-vp9") {
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "crf", "24", 0);
        // A bit rate of 0 together with crf selects VP9 constant-quality mode.
        encoder_->bit_rate = 0;
    } else if (name == "ffv1") {
        av_dict_set(&options, "slices", "4", 0);
        av_dict_set(&options, "slicecrc", "1", 0);
    }
    r = avcodec_open2(encoder_, codec, &options);
    av_dict_free(&options);
    if (r < 0) {
        *error = where + "cannot open the '" + name + "' encoder (" + avError(r) + ")";
        return false;
    }
    videoStream_ = avformat_new_stream(format_, nullptr);
    if (!videoStream_ || avcodec_parameters_from_context(videoStream_->codecpar, encoder_) < 0) {
        *error = where + "cannot add the video stream";
        return false;
    }
    // The muxer may change this time base in avformat_write_header, so packets are rescaled to the
    // stream's time base when written.
    videoStream_->time_base = encoder_->time_base;
    videoStream_->avg_frame_rate = encoder_->framerate;

    // Audio is copied, not re-encoded. If the container cannot hold the codec, the file is made
    // without sound and only a warning is added.
    if (out.audio) {
        const AVCodecID id = out.audio->codecpar->codec_id;
        if (avformat_query_codec(format_->oformat, id, FF_COMPLIANCE_NORMAL) != 1) {
            warnings->push_back(where + "a " + kind->extension + " file cannot hold the source's '" +
                                avcodec_get_name(id) + "' sound, written without it (.mkv holds any)");
        } else {
            audioStream_ = avformat_new_stream(format_, nullptr);
            if (!audioStream_ || avcodec_parameters_copy(audioStream_->codecpar, out.audio->codecpar) < 0) {
                *error = where + "cannot add the audio stream";
                return false;
            }
            // Clearing the tag lets the new container pick its own tag for the copied codec.
            audioStream_->codecpar->codec_tag = 0;
            audioStream_->time_base = out.audio->time_base;
            // Audio packets arrive in the source stream's time base; it is kept apart because the
            // header may change the output stream's.
            audioTimeBase_ = {out.audio->time_base.num, out.audio->time_base.den};
        }
    }

    r = avio_open(&format_->pb, partPath_.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        *error = "cannot write '" + out.path + "' (" + avError(r) + ")";
        return false;
    }
    r = avformat_write_header(format_, nullptr);
    if (r < 0) {
        *error = where + "cannot write the file's header (" + avError(r) + ")";
        return false;
    }
    // Only from here on does finish() write a trailer.
    headerWritten_ = true;

    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    frame_->format = pixelFormat;
    frame_->width = encoder_->width;
    frame_->height = encoder_->height;
    if (!packet_ || av_frame_get_buffer(frame_, 0) < 0) {
        *error = where + "out of memory";
        return false;
    }
    // Converts RGBA at the picture's size into the encoder's format and its possibly even-rounded
    // size, bilinearly.
    scaler_ = sws_getContext(static_cast<int>(pictureWidth_), static_cast<int>(pictureHeight_), AV_PIX_FMT_RGBA,
                             encoder_->width, encoder_->height, pixelFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) {
        *error = where + "cannot convert pictures to " + av_get_pix_fmt_name(pixelFormat);
        return false;
    }
    if (!(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        // The source is full range (1) and the destination BT.709 limited range (0); brightness is
        // 0, and contrast and saturation are 1 << 16, which is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(scaler_, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
                                 0, 1 << 16, 1 << 16);
    }
    // The worker starts only after every step succeeded, so a false return leaves no thread to
    // join.
    thread_ = std::thread([this] { run(); });
    return true;
}

bool VideoWriter::write(host::Picture* picture, int64_t ticks, std::string* error) {
    // Checked before locking, so a picture of another size never reaches the queue.
    if (picture->width != pictureWidth_ || picture->height != pictureHeight_) {
        *error = "'" + path_ + "': a picture of another size";
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits while kQueuedPictures pictures are queued, counting only picture items; a worker
    // failure also ends the wait.
    changed_.wait(lock, [&] {
        const size_t pictures = std::count_if(queue_.begin(), queue_.end(), [](const Item& i) { return !i.packet; });
        return failed_ || pictures < kQueuedPictures;
    });
    if (failed_) {
        *error = workerError_;
        return false;
    }
    Item item;
    item.ticks = ticks;
    // Reuses a buffer the worker has finished with; without one, the caller gets an empty Picture
    // back.
    if (!spare_.empty()) {
        item.picture = std::move(spare_.back());
        spare_.pop_back();
    }
    // The swap hands the caller's pixels to the queue and the reused buffer to the caller, with no
    // pixels copied.
    std::swap(item.picture, *picture);
    queue_.push_back(std::move(item));
    changed_.notify_all();
    return true;
}

bool VideoWriter::writeAudio(AVPacket* packet, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every path takes ownership of the packet: it is freed when refused or when there is no audio
    // stream.
    if (failed_) {
        av_packet_free(&packet);
        *error = workerError_;
        return false;
    }
    // No audio stream means open() found the codec unfit for the container; the packet is dropped
    // and success is returned.
    if (!audioStream_) {
        av_packet_free(&packet);
        return true;
    }
    Item item;
    item.packet = packet;
    queue_.push_back(std::move(item));
    changed_.notify_all();
    return true;
}

void VideoWriter::run() {
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The lock is held only to pop, not during the slow encoding. Taking items in order
            // keeps audio and pictures in the order they were given.
            changed_.wait(lock, [&] { return !queue_.empty(); });
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        // The marker flushes the encoder with a null frame so that buffered frames are written.
        if (item.last) {
            encodeFrame(nullptr);  // drains the encoder
            return;
        }
        bool ok;
        if (item.packet) {
            ok = encodeItem(item);
        } else {
            // Only picture items are timed and counted, so encodeSeconds_ / frames_ is seconds per
            // video frame.
            const auto start = std::chrono::steady_clock::now();
            ok = encodeItem(item);
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::lock_guard<std::mutex> lock(mutex_);
            encodeSeconds_ += spent;
            ++frames_;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The used buffer goes to spare_ for write() to hand back; the notify wakes a write()
        // waiting for room.
        if (!item.packet) spare_.push_back(std::move(item.picture));
        changed_.notify_all();
        // After a failure the worker ends, and stopThread frees what is left in the queue.
        if (!ok) return;
    }
}

// Returns false so callers can end with 'return ok || failWorker(...)'.
bool VideoWriter::failWorker(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    workerError_ = "'" + path_ + "': " + message;
    changed_.notify_all();
    return false;
}

bool VideoWriter::encodeItem(Item& item) {
    if (item.packet) {
        AVPacket* p = item.packet;
        // The audio time base is converted to the stream's time base as fixed by the header; pos
        // -1 leaves the byte position to the muxer.
        av_packet_rescale_ts(p, av(audioTimeBase_), audioStream_->time_base);
        p->stream_index = audioStream_->index;
        p->pos = -1;
        const int r = av_interleaved_write_frame(format_, p);
        av_packet_free(&p);
        return r >= 0 || failWorker("cannot write sound (" + avError(r) + ")");
    }
    host::Picture& pic = item.picture;
    if (alpha_) {
        // This changes the item's own buffer in place; that buffer goes back to spare_ afterwards.
        for (size_t i = 0; i < pic.rgba.size(); i += 4) toolkit::unpremultiply(&pic.rgba[i]);
    }
    // A premultiplied picture without its alpha is the picture over black, what an opaque file shows.
    const int row = static_cast<int>(pic.width) * 4;
    // Rows are stored bottom-up, so reading starts at the last row with a negative stride. For a
    // 4x2 picture, row is 16, the start offset is 16 and the stride is -16.
    const uint8_t* src[4] = {pic.rgba.data() + static_cast<size_t>(row) * (pic.height - 1), nullptr, nullptr, nullptr};
    const int srcStride[4] = {-row, 0, 0, 0};
    // The encoder may still reference the previous frame's buffers; in that case this gives frame_
    // fresh ones.
    if (av_frame_make_writable(frame_) < 0) return failWorker("out of memory");
    sws_scale(scaler_, src, srcStride, 0, static_cast<int>(pic.height), frame_->data, frame_->linesize);
    frame_->pts = item.ticks;
    return encodeFrame(frame_);
}

bool VideoWriter::encodeFrame(AVFrame* frame) {
    int r = avcodec_send_frame(encoder_, frame);
    // AVERROR_EOF is accepted so that sending a flush to an already drained encoder is not a
    // failure.
    if (r < 0 && r != AVERROR_EOF) return failWorker("cannot encode (" + avError(r) + ")");
    for (;;) {
        r = avcodec_receive_packet(encoder_, packet_);
        // EAGAIN means the encoder needs more input, and EOF means the drain is complete; both end
        // the call successfully.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return failWorker("cannot encode (" + avError(r) + ")");
        // Without a duration a .mov would cut off the last frame: frames last the nominal frame time.
        if (packet_->duration <= 0) packet_->duration = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(encoder_->framerate), encoder_->time_base));
        // Timestamps and the duration just set are rescaled together. For example, a 24/1 rate
        // with time base 1/24000 gives a duration of 1000, which is then converted to the stream
        // time base.
        av_packet_rescale_ts(packet_, encoder_->time_base, videoStream_->time_base);
        packet_->stream_index = videoStream_->index;
        r = av_interleaved_write_frame(format_, packet_);
        if (r < 0) return failWorker("cannot write (" + avError(r) + ")");
    }
}

void VideoWriter::stopThread() {
    // Returns at once when open() never started the worker.
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Item last;
        last.last = true;
        // The marker goes behind everything already queued, so those items are encoded first.
        queue_.push_back(std::move(last));
        changed_.notify_all();
    }
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Clears whatever the worker left unread, freeing the audio packets those items own.
    for (Item& i : queue_) av_packet_free(&i.packet);
    queue_.clear();
}

bool VideoWriter::finish(std::string* error) {
    stopThread();
    // Read after the join, when the worker can no longer change it.
    bool ok = !failed_;
    if (!ok) *error = workerError_;
    // No header means no trailer. Any failure still closes the file and removes it below.
    if (ok && headerWritten_) {
        const int r = av_write_trailer(format_);
        if (r < 0) {
            ok = false;
            *error = "'" + path_ + "': cannot finish the file (" + avError(r) + ")";
        }
    }
    if (format_ && format_->pb && avio_closep(&format_->pb) < 0 && ok) {
        ok = false;
        *error = "cannot write '" + path_ + "'";
    }
    closeFile();
    std::error_code ec;
    if (ok) {
        // Renaming comes last, so path_ appears only when every earlier step succeeded.
        fs::rename(partPath_, path_, ec);
        if (ec) {
            ok = false;
            *error = "cannot name the finished file '" + path_ + "': " + ec.message();
        }
    }
    // finished_ keeps the destructor from calling abort() again.
    if (!ok) fs::remove(partPath_, ec);
    finished_ = true;
    return ok;
}

void VideoWriter::abort() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Makes later write() and writeAudio() calls refuse, while keeping any earlier worker
        // message.
        failed_ = true;
        if (workerError_.empty()) workerError_ = "'" + path_ + "': stopped";
    }
    stopThread();
    // The file is closed without a trailer because it is removed anyway.
    if (format_ && format_->pb) avio_closep(&format_->pb);
    closeFile();
    std::error_code ec;
    if (!partPath_.empty()) fs::remove(partPath_, ec);
    finished_ = true;
}

void VideoWriter::closeFile() {
    // Pointers are reset to null after freeing.
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    if (format_) avformat_free_context(format_);
    format_ = nullptr;
    videoStream_ = audioStream_ = nullptr;
}

double VideoWriter::encodeSeconds() const {
    // Locked because the worker adds to these while the render loop reads them for the stats.
    std::lock_guard<std::mutex> lock(mutex_);
    return encodeSeconds_;
}

uint32_t VideoWriter::framesWritten() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

}  // namespace fxrender
