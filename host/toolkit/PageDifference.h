// The first line where a generated page and its file differ, for the tools that write a page of the docs
// and check it (fxparams, fxlibref). Header-only: fxlibref needs no host to use it.
#pragma once

#include <sstream>
#include <string>

namespace toolkit {

// "line N:" then the file's line and the generated one, each after its label (labels padded alike by the
// caller); empty when the texts have the same lines.
inline std::string firstDifference(const std::string& file, const std::string& generated, const char* fileLabel,
                                   const char* generatedLabel) {
    std::istringstream a(file), b(generated);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "";
        if (ha != hb || la != lb) {
            return "line " + std::to_string(line) + ":\n" + fileLabel + (ha ? la : "(end of file)") + "\n" +
                   generatedLabel + (hb ? lb : "(end of page)");
        }
    }
}

}  // namespace toolkit
