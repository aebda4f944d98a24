/*
 * Writes small test clips with FFmpeg and reads them back. makeClip chooses the container from the
 * path, and adds an optional video stream (PNG RGBA when alpha is set, otherwise MPEG-4 YUV420P)
 * and an optional mono AAC 440 Hz tone. Every frame passes through drain, which sends it and
 * writes all packets the encoder returns; a null frame flushes. probeClip reports codecs, size,
 * alpha, the sorted video frame times and audio packet totals.
 */
#include "tests/e2e/ClipFiles.h"

#if ZI_WITH_VIDEO

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace e2e {

namespace {

// Owns what makeClip allocates, so each early return frees whatever was made so far. The file is
// closed only when avio_open set pb.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    ~Writer() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Returns after EAGAIN (the encoder wants more input) or EOF (flushed). Each packet is rescaled
// from the codec time base to the stream's, which writing the header may have changed.
bool drain(Writer& w, AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error) {
    if (avcodec_send_frame(codec, frame) < 0) {
        *error = "send_frame failed";
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) {
            *error = "receive_packet failed";
            av_packet_free(&packet);
            return false;
        }
        // A .mov shows a last frame only when its packet says how long it lasts.
        if (packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 40;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        av_interleaved_write_frame(w.format, packet);
    }
    av_packet_free(&packet);
    return true;
}

}  // namespace

bool makeClip(const std::string& path, const ClipSpec& spec, std::string* error) {
    av_log_set_level(AV_LOG_ERROR);
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, nullptr, path.c_str()) < 0) {
        *error = "no container for " + path;
        return false;
    }
    // The flag must be on the encoder before avcodec_open2, so the codec headers go into extradata
    // for the container.
    const bool globalHeader = w.format->oformat->flags & AVFMT_GLOBALHEADER;
    // An empty frameMs gives no video stream, and audioSeconds <= 0 gives no audio.
    if (!spec.frameMs.empty()) {
        const AVCodec* codec = avcodec_find_encoder(spec.alpha ? AV_CODEC_ID_PNG : AV_CODEC_ID_MPEG4);
        w.video = avcodec_alloc_context3(codec);
        w.video->width = static_cast<int>(spec.width);
        w.video->height = static_cast<int>(spec.height);
        w.video->pix_fmt = spec.alpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_YUV420P;
        // In milliseconds, so frameMs values are the pts directly: {0, 40, 120} places frames at
        // 0, 0.04 and 0.12 s.
        w.video->time_base = AVRational{1, 1000};
        w.video->framerate = AVRational{25, 1};
        // With no B-frames, packets leave in presentation order, and a key frame comes every
        // fourth frame.
        w.video->gop_size = 4;
        w.video->max_b_frames = 0;
        w.video->qmin = w.video->qmax = 2;  // near-lossless, so colours survive the trip
        if (globalHeader) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(w.video, codec, nullptr) < 0) {
            *error = "cannot open the video encoder";
            return false;
        }
        w.videoStream = avformat_new_stream(w.format, nullptr);
        avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
        w.videoStream->time_base = w.video->time_base;
    }
    if (spec.audioSeconds > 0.0) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        w.audio = avcodec_alloc_context3(codec);
        w.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        w.audio->sample_rate = 48000;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        w.audio->bit_rate = 64000;
        // With a 1/48000 time base, audio pts count samples.
        w.audio->time_base = AVRational{1, 48000};
        if (globalHeader) w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(w.audio, codec, nullptr) < 0) {
            *error = "cannot open the AAC encoder";
            return false;
        }
        w.audioStream = avformat_new_stream(w.format, nullptr);
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }
    // The header is written only after every stream is added and its parameters set.
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(w.format, nullptr) < 0) {
        *error = "cannot write " + path;
        return false;
    }
    AVFrame* frame = av_frame_alloc();
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frameOwner(frame, [](AVFrame* f) { av_frame_free(&f); });
    if (w.video) {
        frame->format = w.video->pix_fmt;
        frame->width = w.video->width;
        frame->height = w.video->height;
        av_frame_get_buffer(frame, 0);
        // Sources are always RGBA. SWS_POINT converts without filtering, and for alpha clips the
        // conversion is RGBA to RGBA.
        SwsContext* sws = sws_getContext(w.video->width, w.video->height, AV_PIX_FMT_RGBA, w.video->width,
                                         w.video->height, w.video->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
        for (uint32_t n = 0; n < spec.frameMs.size(); ++n) {
            // picture(n) must return width x height x 4 bytes, matching the stride below.
            const std::vector<uint8_t> rgba = spec.picture(n);
            const uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
            const int stride[4] = {static_cast<int>(spec.width) * 4, 0, 0, 0};
            // The encoder may still reference the last buffer; this gives the frame its own copy
            // before it is overwritten.
            av_frame_make_writable(frame);
            sws_scale(sws, src, stride, 0, w.video->height, frame->data, frame->linesize);
            frame->pts = spec.frameMs[n];
            if (!drain(w, w.video, w.videoStream, frame, error)) return false;
        }
        sws_freeContext(sws);
        if (!drain(w, w.video, w.videoStream, nullptr, error)) return false;
    }
    if (w.audio) {
        AVFrame* a = av_frame_alloc();
        a->format = w.audio->sample_fmt;
        // Every audio frame is a full encoder frame, so the tone can end past audioSeconds. For
        // example, 0.5 s is 24000 samples; with a frame size of 1024 that is 24 frames, or 24576
        // samples.
        a->nb_samples = w.audio->frame_size;
        av_channel_layout_copy(&a->ch_layout, &w.audio->ch_layout);
        a->sample_rate = 48000;
        av_frame_get_buffer(a, 0);
        const int64_t total = static_cast<int64_t>(spec.audioSeconds * 48000);
        for (int64_t s = 0; s < total; s += a->nb_samples) {
            av_frame_make_writable(a);
            float* samples = reinterpret_cast<float*>(a->data[0]);
            // The phase comes from the absolute sample index, so consecutive frames join without a
            // jump.
            for (int i = 0; i < a->nb_samples; ++i) samples[i] = 0.3f * std::sin(2.0 * M_PI * 440.0 * (s + i) / 48000.0);
            a->pts = s;
            if (!drain(w, w.audio, w.audioStream, a, error)) {
                av_frame_free(&a);
                return false;
            }
        }
        av_frame_free(&a);
        if (!drain(w, w.audio, w.audioStream, nullptr, error)) return false;
    }
    if (av_write_trailer(w.format) < 0) {
        *error = "cannot finish " + path;
        return false;
    }
    return true;
}

ClipInfo probeClip(const std::string& path) {
    ClipInfo info;
    AVFormatContext* format = nullptr;
    // When the file cannot be opened, opened stays false and every field keeps its default.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return info;
    avformat_find_stream_info(format, nullptr);
    info.opened = true;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // start_time is in AV_TIME_BASE units. Subtracting it makes the times relative to the
    // container start: pts 40 in a 1/1000 stream with start 0 gives 0.04 s.
    const int64_t origin = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    if (video >= 0) {
        const AVCodecParameters* par = format->streams[video]->codecpar;
        info.videoCodec = avcodec_get_name(par->codec_id);
        info.width = static_cast<uint32_t>(par->width);
        info.height = static_cast<uint32_t>(par->height);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format));
        info.alphaFormat = d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
    }
    // A missing stream is -1, which no packet's stream_index matches.
    if (audio >= 0) info.audioCodec = avcodec_get_name(format->streams[audio]->codecpar->codec_id);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video && packet->pts != AV_NOPTS_VALUE) {
            const AVRational tb = format->streams[video]->time_base;
            info.frameSeconds.push_back(packet->pts * av_q2d(tb) - origin / double(AV_TIME_BASE));
        } else if (packet->stream_index == audio) {
            ++info.audioPackets;
            info.audioBytes += static_cast<size_t>(packet->size);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // Packets arrive in file order, so the times are sorted into a timeline.
    std::sort(info.frameSeconds.begin(), info.frameSeconds.end());
    avformat_close_input(&format);
    return info;
}

}  // namespace e2e

#endif  // ZI_WITH_VIDEO
