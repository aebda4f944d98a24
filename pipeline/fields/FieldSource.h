// Variants of a pass's fragment shader from one text: switches defined after its #version line, and the
// mask field's smoothing functions where the text asks for them (a line "#include_field_smoothing").
// Used at set-up only.
#pragma once

#include <string>

namespace pipeline {

std::string fieldSource(const char* text, const char* defines);

}  // namespace pipeline
