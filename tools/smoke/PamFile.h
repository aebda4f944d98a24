// Pictures on disk as PAM (netpbm "P7", RGB_ALPHA, 8 bits): readable by common image tools and simple
// enough to write and read here without a library.
#pragma once

#include <string>

#include "host/Texture.h"

namespace smoke {

// Rows in the file run top to bottom; Picture rows run bottom up as GL stores them.
bool writePam(const std::string& path, const host::Picture& picture, std::string* error);
bool readPam(const std::string& path, host::Picture* picture, std::string* error);

}  // namespace smoke
