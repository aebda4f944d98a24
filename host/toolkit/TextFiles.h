// A whole file read as it is, for tools that read texts (effect files, scripts, reference pages).
#pragma once

#include <string>

namespace toolkit {

// The file's bytes, unchanged; false (text untouched) when it cannot be opened.
bool readTextFile(const std::string& path, std::string* text);

}  // namespace toolkit
