// Where input frames come from: the built-in demo figure, one PNG, a folder of PNG frames or a video file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Texture.h"

namespace toolkit {

class VideoReader;

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The size frames come in (the requested output size, or the files' own size when none was asked).
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    // Frames the source has by itself; 0 when it never runs out.
    virtual uint32_t naturalLength() const = 0;
    // Frame `index` at host time `seconds`, premultiplied, at width() x height(); false with `error`.
    // A video file gives the frame showing at that time, looping.
    virtual bool frame(uint32_t index, double seconds, host::Picture* picture, std::string* error) = 0;
    // A video file's reader, to go through the clip frame by frame at its own times; null for the others.
    virtual VideoReader* video() { return nullptr; }
};

// "demo", "demo-backdrop", a PNG file, a folder holding PNG files or any other file as a video (with
// `keepAudio`, its sound is gathered for copying). width/height 0 take the source's own
// size (640 x 360 for the demo); files of another size are resampled. Null with `error` when the source
// does not exist or cannot be read.
std::unique_ptr<FrameSource> openSource(const std::string& spec, uint32_t width, uint32_t height, std::string* error,
                                        bool keepAudio = false);

}  // namespace toolkit
