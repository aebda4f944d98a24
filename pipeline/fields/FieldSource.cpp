#include "pipeline/fields/FieldSource.h"

namespace pipeline {

extern const char* const kFieldSmoothing;

std::string fieldSource(const char* text, const char* defines) {
    std::string s = text;
    const size_t lineEnd = s.find('\n');
    s.insert(lineEnd == std::string::npos ? s.size() : lineEnd + 1, defines);
    const std::string marker = "#include_field_smoothing";
    const size_t at = s.find(marker);
    if (at != std::string::npos) s.replace(at, marker.size(), kFieldSmoothing);
    return s;
}

}  // namespace pipeline
