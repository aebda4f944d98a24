/*
 * Turns a source spec into a FrameSource. openSource checks the spec's text first, then the path
 * on disk: a folder's .png entries sorted by name, one .png file, or any other existing file as
 * video. The first PNG is read at open, so its size can fill a zero width or height. FileSource
 * then keeps one picture at the source's size and rereads only when the cycled index moves to
 * another file.
 */
#include "host/toolkit/FrameSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "host/toolkit/DemoFigure.h"
#include "host/toolkit/PngFiles.h"
#if ZI_WITH_VIDEO
#include "host/toolkit/VideoSource.h"
#endif

namespace toolkit {

namespace {

namespace fs = std::filesystem;

// Each side falls back on its own, so a request of 0 x 720 gives 640 x 720.
constexpr uint32_t kDemoWidth = 640;
constexpr uint32_t kDemoHeight = 360;

class DemoSource : public FrameSource {
public:
    DemoSource(uint32_t w, uint32_t h, bool backdrop) : figure_(w, h, backdrop), width_(w), height_(h) {}
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    uint32_t naturalLength() const override { return 0; }
    // The index and error are unused: each call redraws the figure from `seconds` alone, so it
    // cannot fail.
    bool frame(uint32_t, double seconds, host::Picture* picture, std::string*) override {
        *picture = figure_.frame(seconds);
        return true;
    }

private:
    DemoFigure figure_;
    uint32_t width_, height_;
};

// PNG files, one per frame, cycled; files are read when their frame comes (a single file once).
class FileSource : public FrameSource {
public:
    // `first` is the picture of paths[0], already read by openSource; keeping it in slot 0 spares
    // a second read on frame 0.
    FileSource(std::vector<std::string> paths, const host::Picture& first, uint32_t w, uint32_t h)
        : paths_(std::move(paths)), width_(w), height_(h) {
        keep(0, first);
    }
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    uint32_t naturalLength() const override { return static_cast<uint32_t>(paths_.size()); }
    bool frame(uint32_t index, double, host::Picture* picture, std::string* error) override {
        // With 3 files, index 7 shows file 1.
        const size_t i = index % paths_.size();
        // With a single file, i is always 0 and equals cachedIndex_, so that file is never read
        // again after open.
        if (i != cachedIndex_) {
            host::Picture read;
            // A failed read leaves the cached picture and index as they were.
            if (!readPng(paths_[i], &read, error)) return false;
            keep(i, read);
        }
        *picture = cached_;
        return true;
    }

private:
    void keep(size_t index, const host::Picture& p) {
        cached_ = (p.width == width_ && p.height == height_) ? p : resized(p, width_, height_);
        cachedIndex_ = index;
    }

    std::vector<std::string> paths_;
    uint32_t width_, height_;
    host::Picture cached_;
    size_t cachedIndex_ = 0;
};

bool isPngName(const fs::path& p) {
    std::string ext = p.extension().string();
    // Lower-casing lets .PNG and .Png count as well.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png";
}

}  // namespace

std::unique_ptr<FrameSource> openSource(const std::string& spec, uint32_t width, uint32_t height, std::string* error,
                                        bool keepAudio) {
    // The demo names are checked before the file system, so a file or folder named demo cannot be
    // opened by that bare name.
    if (spec == "demo" || spec == "demo-backdrop") {
        return std::make_unique<DemoSource>(width ? width : kDemoWidth, height ? height : kDemoHeight,
                                            spec == "demo-backdrop");
    }
    std::error_code ec;
    std::vector<std::string> paths;
    if (fs::is_directory(spec, ec)) {
        for (const fs::directory_entry& e : fs::directory_iterator(spec, ec)) {
            if (e.is_regular_file(ec) && isPngName(e.path())) paths.push_back(e.path().string());
        }
        // A folder that cannot be opened leaves the iterator at its end, so the loop runs no times
        // and ec holds the reason.
        if (ec) {
            *error = "cannot list the folder '" + spec + "': " + ec.message();
            return nullptr;
        }
        if (paths.empty()) {
            *error = "the folder '" + spec + "' holds no .png files";
            return nullptr;
        }
        // Sorting the paths as text puts frame_001.png before frame_002.png, but frame_10.png
        // before frame_2.png.
        std::sort(paths.begin(), paths.end());
    } else if (fs::exists(spec, ec) && isPngName(spec)) {
        paths.push_back(spec);
    } else if (fs::exists(spec, ec)) {
#if ZI_WITH_VIDEO
        // Any existing file that is neither a folder nor a .png is taken for a video.
        return openVideoSource(spec, width, height, keepAudio, error);
#else
        (void)keepAudio;
        *error = "'" + spec + "': this build reads no video files (built without FFmpeg's libraries)";
        return nullptr;
#endif
    } else {
        *error = "no such file or folder: '" + spec + "' (sources are demo, demo-backdrop, a PNG file, a folder or a video file)";
        return nullptr;
    }
    host::Picture first;
    if (!readPng(paths.front(), &first, error)) return nullptr;
    return std::make_unique<FileSource>(std::move(paths), first, width ? width : first.width,
                                        height ? height : first.height);
}

}  // namespace toolkit
