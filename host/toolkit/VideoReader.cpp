/*
 * Opens a container with libavformat, picks its best video stream and a decoder for it, and turns
 * packets into RGBA pictures on demand. next() takes decoded frames and, whenever the decoder
 * wants more input, reads packets through readPacket(), which also queues clones of audio packets
 * with times shifted to the shared origin. At end of file the decoder is sent a null packet and
 * drained; rewind() seeks back and resets that state. convert() scales each frame with a cached
 * swscale context into a bottom-up buffer and premultiplies formats that carry alpha. next() and
 * rewind() fail until open() has set up a decoder.
 */
#include "host/toolkit/VideoReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "host/toolkit/PngFiles.h"

namespace toolkit {

namespace {

// Largest width or height open() accepts from the decoder.
constexpr uint32_t kMaxSide = 16384;

// Turns an FFmpeg error code into its text for the messages below.
std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// True when the pixel format's descriptor flags alpha; a format with no descriptor counts as
// false.
bool formatHasAlpha(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// The same test for RGB formats, which convert() leaves without YUV colour-space setup.
bool formatIsRgb(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

// Maps the stream's tagged matrix to swscale's coefficient set; BT.2020 constant and non-constant
// luminance share one entry.
int swsColourSpace(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
        case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
        case AVCOL_SPC_FCC: return SWS_CS_FCC;
        default: return SWS_CS_DEFAULT;  // BT.601, as players assume for untagged video
    }
}

// VP8 and VP9 keep alpha in a side channel of WebM that only libvpx's own decoders read.
const AVCodec* decoderFor(const AVStream* stream) {
    // An alpha_mode tag of "1" on VP8 or VP9 picks the libvpx decoder by name when it is built in;
    // otherwise, and for every other codec, the default decoder for the codec id is used.
    const AVCodecParameters* par = stream->codecpar;
    const AVDictionaryEntry* alphaMode = av_dict_get(stream->metadata, "alpha_mode", nullptr, 0);
    if (alphaMode && std::string(alphaMode->value) == "1") {
        const char* name = par->codec_id == AV_CODEC_ID_VP9 ? "libvpx-vp9" : par->codec_id == AV_CODEC_ID_VP8 ? "libvpx" : nullptr;
        if (name) {
            if (const AVCodec* c = avcodec_find_decoder_by_name(name)) return c;
        }
    }
    return avcodec_find_decoder(par->codec_id);
}

}  // namespace

// Destruction goes through close(), which also frees queued audio packets the caller never took.
VideoReader::~VideoReader() { close(); }

// Each FFmpeg free call here takes a pointer to the pointer and nulls it, so close() can run
// again, as open() does first; sws_freeContext does not, hence the explicit reset.
void VideoReader::close() {
    while (AVPacket* p = takeAudioPacket()) av_packet_free(&p);
    sws_freeContext(scaler_);
    scaler_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
    videoIndex_ = audioIndex_ = -1;
}

// Each failing step returns with an error that starts with the quoted path; whatever was allocated
// before it stays until the next open() or the destructor calls close().
bool VideoReader::open(const std::string& path, uint32_t width, uint32_t height, bool keepAudio, std::string* error) {
    close();
    path_ = path;
    const std::string where = "'" + path + "': ";
    // This level is global to the process, so only errors reach FFmpeg's log from here on.
    av_log_set_level(AV_LOG_ERROR);
    int r = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        *error = where + "not a video file FFmpeg can read (" + avError(r) + ")";
        return false;
    }
    r = avformat_find_stream_info(format_, nullptr);
    if (r < 0) {
        *error = where + "cannot read its streams (" + avError(r) + ")";
        return false;
    }
    videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A cover image attached to an audio file is listed as a video stream but is refused here.
    if (videoIndex_ < 0 || (format_->streams[videoIndex_]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        *error = where + "no video stream";
        return false;
    }
    AVStream* stream = format_->streams[videoIndex_];
    const AVCodec* codec = decoderFor(stream);
    if (!codec) {
        *error = where + "unsupported video codec '" + avcodec_get_name(stream->codecpar->codec_id) + "'";
        return false;
    }
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_ || avcodec_parameters_to_context(decoder_, stream->codecpar) < 0) {
        *error = where + "cannot set up the decoder";
        return false;
    }
    decoder_->thread_count = 0;  // as many as the machine has
    r = avcodec_open2(decoder_, codec, nullptr);
    if (r < 0) {
        *error = where + "cannot open the '" + codec->name + "' decoder (" + avError(r) + ")";
        return false;
    }
    // Width and height are known once the decoder is open; a 20000x1080 stream, for example, is
    // refused here.
    if (decoder_->width < 1 || decoder_->height < 1 || decoder_->width > int(kMaxSide) || decoder_->height > int(kMaxSide)) {
        *error = where + "its video is " + std::to_string(decoder_->width) + "x" + std::to_string(decoder_->height) +
                 ", outside 1..16384 per side";
        return false;
    }
    codecName_ = codec->name;
    // decoderFor() only picks a decoder other than the codec id's default for a stream tagged with
    // alpha, so that case also counts as having alpha.
    hasAlpha_ = formatHasAlpha(decoder_->pix_fmt) || codec != avcodec_find_decoder(stream->codecpar->codec_id);
    // Each side is chosen on its own: asking for 1280x0 on a 1920x1080 clip gives 1280x1080.
    width_ = width ? width : static_cast<uint32_t>(decoder_->width);
    height_ = height ? height : static_cast<uint32_t>(decoder_->height);
    timeBase_ = {stream->time_base.num, stream->time_base.den};
    // The average rate is preferred and r_frame_rate is the fallback; a rate with a non-positive
    // part leaves frameRate_ as it was.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) frameRate_ = {rate.num, rate.den};
    // The container's frame count, clamped to 32 bits; zero or unknown gives 0.
    frameCountHint_ = stream->nb_frames > 0 ? static_cast<uint32_t>(std::min<int64_t>(stream->nb_frames, UINT32_MAX)) : 0;
    // The container's duration, in AV_TIME_BASE units, wins over the stream's own, which is in the
    // stream's time base.
    if (format_->duration > 0) duration_ = double(format_->duration) / AV_TIME_BASE;
    else if (stream->duration > 0) duration_ = double(stream->duration) * av_q2d(stream->time_base);

    // One origin for every stream, so sound and picture stay together.
    const int64_t origin = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
    // The container start is rescaled into each stream's time base: 1.4 s (1400000 units of
    // AV_TIME_BASE) with a 1/90000 base gives 126000 ticks.
    videoStart_ = av_rescale_q(origin, AV_TIME_BASE_Q, stream->time_base);
    if (keepAudio) {
        // Passing the video index as the related stream lets FFmpeg prefer audio that goes with
        // the chosen video.
        audioIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
        // Any negative result is stored as -1, which no packet's stream index matches in
        // readPacket() and which makes audioStream() return null.
        if (audioIndex_ < 0) audioIndex_ = -1;
        else audioStart_ = av_rescale_q(origin, AV_TIME_BASE_Q, format_->streams[audioIndex_]->time_base);
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
        *error = where + "out of memory";
        return false;
    }
    return true;
}

uint32_t VideoReader::clipWidth() const { return decoder_ ? static_cast<uint32_t>(decoder_->width) : 0; }
uint32_t VideoReader::clipHeight() const { return decoder_ ? static_cast<uint32_t>(decoder_->height) : 0; }

const AVStream* VideoReader::audioStream() const { return audioIndex_ >= 0 ? format_->streams[audioIndex_] : nullptr; }

// Hands the oldest queued packet, and its ownership, to the caller; null when the queue is empty.
AVPacket* VideoReader::takeAudioPacket() {
    if (audio_.empty()) return nullptr;
    AVPacket* p = audio_.front();
    audio_.pop_front();
    return p;
}

// Reads one packet into packet_; end of file sets *end and still returns true, so only read errors
// fail. An audio packet is cloned with its times moved by audioStart_, and the caller unrefs
// packet_ itself.
bool VideoReader::readPacket(std::string* error, bool* end) {
    const int r = av_read_frame(format_, packet_);
    if (r == AVERROR_EOF) {
        *end = true;
        return true;
    }
    if (r < 0) {
        *error = "'" + path_ + "': cannot read (" + avError(r) + ")";
        return false;
    }
    *end = false;
    if (packet_->stream_index == audioIndex_) {
        if (AVPacket* copy = av_packet_clone(packet_)) {
            // Missing timestamps stay AV_NOPTS_VALUE instead of being shifted.
            if (copy->pts != AV_NOPTS_VALUE) copy->pts -= audioStart_;
            if (copy->dts != AV_NOPTS_VALUE) copy->dts -= audioStart_;
            audio_.push_back(copy);
        }
    }
    return true;
}

// Both read errors and end of file stop the loop; every packet can be unreferenced because
// readPacket() already queued clones of the audio ones.
void VideoReader::readRemainingAudio() {
    if (audioIndex_ < 0 || !format_) return;
    std::string error;
    bool end = false;
    while (readPacket(&error, &end) && !end) av_packet_unref(packet_);
}

// Returns a frame the decoder already holds, or else feeds it packets until it has one. Once the
// demuxer reports end, a null packet starts draining, and after that both EAGAIN and EOF give End.
VideoReader::Result VideoReader::next(host::Picture* picture, int64_t* ticks, double* seconds, std::string* error) {
    if (!decoder_) {
        *error = "no video open";
        return Result::Failed;
    }
    for (;;) {
        int r = avcodec_receive_frame(decoder_, frame_);
        if (r == 0) {
            // Ticks are the best-effort timestamp minus the clip start; a frame without one takes
            // the tick after the last, so after a frame at 3000 an untimed one gets 3001. Seconds
            // are clamped at zero.
            int64_t t = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp - videoStart_
                                                                          : lastTicks_ + 1;
            if (t <= lastTicks_) t = lastTicks_ + 1;  // the writer needs strictly rising times
            lastTicks_ = t;
            const bool ok = convert(frame_, picture, error);
            av_frame_unref(frame_);
            if (!ok) return Result::Failed;
            *ticks = t;
            *seconds = std::max(0.0, double(t) * timeBase_.num / timeBase_.den);
            return Result::Frame;
        }
        // The decoder has given out its last frame after the null packet.
        if (r == AVERROR_EOF) {
            drained_ = true;
            return Result::End;
        }
        // Anything other than EAGAIN, the decoder asking for more input, ends decoding with a
        // message.
        if (r != AVERROR(EAGAIN)) {
            *error = "'" + path_ + "': cannot decode (" + avError(r) + ")";
            return Result::Failed;
        }
        // EAGAIN while draining means no more frames will come, so End is given without reading
        // further.
        if (flushing_) return Result::End;
        // Feed the decoder until it has a frame; damaged packets are skipped as players skip them.
        bool end = false;
        if (!readPacket(error, &end)) return Result::Failed;
        if (end) {
            // The null packet puts the decoder into draining; the loop then collects the frames it
            // still holds.
            avcodec_send_packet(decoder_, nullptr);
            flushing_ = true;
            continue;
        }
        if (packet_->stream_index == videoIndex_) avcodec_send_packet(decoder_, packet_);
        // Audio and other streams' packets are released here too, after readPacket() has cloned
        // the audio ones it keeps.
        av_packet_unref(packet_);
    }
}

// Seeks to the nearest keyframe at or before the clip start, then clears decoder buffers, drain
// state, the timestamp floor and queued audio, so next() goes on as after open(). lastTicks_ of -1
// lets the first frame have tick 0.
bool VideoReader::rewind(std::string* error) {
    if (!decoder_) return false;
    const int r = av_seek_frame(format_, videoIndex_, videoStart_, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        *error = "'" + path_ + "': cannot go back to the start (" + avError(r) + ")";
        return false;
    }
    avcodec_flush_buffers(decoder_);
    flushing_ = drained_ = false;
    lastTicks_ = -1;
    while (AVPacket* p = takeAudioPacket()) av_packet_free(&p);
    return true;
}

bool VideoReader::convert(const AVFrame* frame, host::Picture* picture, std::string* error) {
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame->format);
    // The scaler is reused while source size and format stay the same, converting to RGBA at
    // width_ x height_ with bilinear filtering.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, format, static_cast<int>(width_),
                                   static_cast<int>(height_), AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) {
        *error = "'" + path_ + "': cannot convert its pictures (" + (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "?") + ")";
        return false;
    }
    // For YUV input the matrix and range come from the frame's tags; the output keeps the default
    // matrix at full range, with brightness 0 and contrast and saturation 1.0 in 16.16 fixed
    // point.
    if (!formatIsRgb(format)) {
        const int* coefficients = sws_getCoefficients(swsColourSpace(frame->colorspace));
        // AVCOL_RANGE_JPEG marks full-range samples; every other value, untagged included, is
        // treated as limited range.
        const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(scaler_, coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                                 1 << 16);
    }
    // Four bytes per pixel, so a width of 1920 gives 7680-byte rows.
    const size_t row = static_cast<size_t>(width_) * 4;
    picture->width = width_;
    picture->height = height_;
    picture->rgba.resize(row * height_);
    // Written bottom row first: start at the last row and step backwards.
    uint8_t* dst[4] = {picture->rgba.data() + row * (height_ - 1), nullptr, nullptr, nullptr};
    // The negative stride makes each output row land one row lower in memory: with a height of
    // 1080 the first row written is at offset 1079 * row.
    const int dstStride[4] = {-static_cast<int>(row), 0, 0, 0};
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    // Only formats that carry alpha are premultiplied, pixel by pixel; opaque formats are left as
    // the scaler wrote them.
    if (formatHasAlpha(format)) {
        for (size_t i = 0; i < picture->rgba.size(); i += 4) premultiply(&picture->rgba[i]);
    }
    return true;
}

}  // namespace toolkit
