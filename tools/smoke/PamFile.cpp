/*
 * Writes and reads 8-bit RGBA pictures as PAM files, turning the rows over on the way. Both
 * functions report failure by returning false with a message in *error. readPam accepts only the
 * depth and maxval that writePam produces, and at most 32768 pixels on a side.
 */
#include "tools/smoke/PamFile.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace smoke {

bool writePam(const std::string& path, const host::Picture& picture, std::string* error) {
    // A buffer that is not exactly width × height × 4 bytes is rejected before the file is opened,
    // so no partial file is left.
    if (picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4) {
        *error = "picture size does not match its pixels";
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    out << "P7\nWIDTH " << picture.width << "\nHEIGHT " << picture.height
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    // Walks rows from the last down to 0, so for a 2-row picture row 1 is written first. The
    // post-decrement test also ends the loop at once when height is 0.
    for (uint32_t row = picture.height; row-- > 0;) {
        out.write(reinterpret_cast<const char*>(picture.rgba.data() + row * rowBytes),
                  static_cast<std::streamsize>(rowBytes));
    }
    if (!out) {
        *error = "write to " + path + " failed";
        return false;
    }
    return true;
}

bool readPam(const std::string& path, host::Picture* picture, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    if (!std::getline(in, line) || line != "P7") {
        *error = path + " is not a PAM file";
        return false;
    }
    std::map<std::string, std::string> header;
    // Collects KEY VALUE pairs up to ENDHDR. Blank and '#' lines are skipped, a repeated key keeps
    // its last value, and TUPLTYPE is stored but never checked.
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream fields(line);
        std::string key, value;
        fields >> key >> value;
        if (!key.empty() && key[0] != '#') header[key] = value;
    }
    // A missing or non-numeric WIDTH or HEIGHT parses as 0 and is rejected below. A file that ends
    // before ENDHDR fails the line test.
    constexpr unsigned long kMaxSide = 1u << 15;
    const unsigned long width = std::strtoul(header["WIDTH"].c_str(), nullptr, 10);
    const unsigned long height = std::strtoul(header["HEIGHT"].c_str(), nullptr, 10);
    if (line != "ENDHDR" || header["DEPTH"] != "4" || header["MAXVAL"] != "255" || width == 0 || height == 0 ||
        width > kMaxSide || height > kMaxSide) {
        *error = path + ": expected an 8-bit RGBA PAM of sensible size";
        return false;
    }
    picture->width = static_cast<uint32_t>(width);
    picture->height = static_cast<uint32_t>(height);
    picture->rgba.assign(width * height * 4, 0);
    const size_t rowBytes = width * 4;
    // Fills the buffer from its top row down, mirroring writePam. A short file leaves the stream
    // failed, which the test after the loop reports.
    for (uint32_t row = picture->height; row-- > 0;) {
        in.read(reinterpret_cast<char*>(picture->rgba.data() + row * rowBytes), static_cast<std::streamsize>(rowBytes));
    }
    if (!in) {
        *error = path + ": pixel data is cut short";
        return false;
    }
    return true;
}

}  // namespace smoke
