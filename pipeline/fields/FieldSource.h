// Variants of a pass's fragment shader from one text: switches defined after its #version line.
// Used at set-up only.
#pragma once

#include <string>

namespace pipeline {

std::string fieldSource(const char* text, const char* defines);

}  // namespace pipeline
