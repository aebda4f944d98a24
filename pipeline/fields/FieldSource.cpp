/*
 * Inserts define lines after the shader text's first line, or appends them when the text has no
 * newline.
 */
#include "pipeline/fields/FieldSource.h"

namespace pipeline {

std::string fieldSource(const char* text, const char* defines) {
    std::string s = text;
    const size_t lineEnd = s.find('\n');
    s.insert(lineEnd == std::string::npos ? s.size() : lineEnd + 1, defines);
    return s;
}

}  // namespace pipeline
