/*
 * Reads the file in binary mode through its stream buffer, so no byte or line ending is changed.
 */
#include "host/toolkit/TextFiles.h"

#include <fstream>
#include <sstream>

namespace toolkit {

bool readTextFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

}  // namespace toolkit
