// A video file as a frame source: played by host time and looped for a live preview, or gone through frame
// by frame at the clip's own times (video()) for a render.
#pragma once

#include <memory>
#include <string>

#include "host/toolkit/FrameSource.h"

namespace toolkit {

std::unique_ptr<FrameSource> openVideoSource(const std::string& path, uint32_t width, uint32_t height, bool keepAudio,
                                             std::string* error);

}  // namespace toolkit
