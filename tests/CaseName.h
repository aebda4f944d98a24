// Names for the cases of a parameterised test: ctest lists them by name instead of their bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testnames {

// `what` as a test name: letters and digits kept, "-" spelt "minus", every other run of characters one "_".
inline std::string caseName(const std::string& what) {
    std::string out;
    for (const char c : what) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        else if (c == '-') out += "minus";
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? std::string("empty") : out;
}

// For tables whose cases carry a `what`.
struct ByWhat {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return caseName(info.param.what);
    }
};

}  // namespace testnames
