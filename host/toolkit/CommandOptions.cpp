/*
 * Parses tool command lines and the numbers their options take.
 */
#include "host/toolkit/CommandOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace toolkit {

namespace {
constexpr uint32_t kMaxSide = 16384;
}  // namespace

bool parseUnsigned(const std::string& text, uint32_t min, uint32_t max, uint32_t* out) {
    // Requiring a leading digit rejects signs and whitespace that strtoul would accept, so "-1"
    // and " 5" both fail.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    // errno catches overflow, and end must reach the terminator, so "12px" fails.
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool parseReal(const std::string& text, double min, double max, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod accepts leading whitespace, exponents, "inf" and "nan"; the finiteness test rejects
    // the last two.
    if (*end != '\0' || !std::isfinite(v) || v < min || v > max) return false;
    *out = v;
    return true;
}

bool parseSize(const std::string& text, uint32_t* width, uint32_t* height) {
    // The first x or X splits the sides: "1920x1080" gives 1920 and 1080, while "10x20x30" fails
    // because "20x30" is not all digits.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    uint32_t w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), 1, kMaxSide, &w) || !parseUnsigned(text.substr(x + 1), 1, kMaxSide, &h)) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

ParseResult parseOptions(int argc, const char* const* argv, const ValuedOptions& valued, const FlagOptions& flags,
                         std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") return ParseResult::Help;
        std::string value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        // Only options starting with "--" split at '='; "-w=5" is looked up whole.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // A flag written with "=value" falls through to the valued map and is unknown there unless
        // the same name is valued too.
        if (const auto f = flags.find(arg); f != flags.end() && !hasValue) {
            f->second();
            continue;
        }
        const auto v = valued.find(arg);
        if (v == valued.end()) {
            *error = "unknown option '" + std::string(argv[i]) + "' (see --help)";
            return ParseResult::Error;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value: " + v->second.second;
                return ParseResult::Error;
            }
            // The next argument becomes the value even when it starts with '-'.
            value = argv[++i];
        }
        if (!v->second.first(value)) {
            *error = "bad value '" + value + "' for " + arg + ": expected " + v->second.second;
            return ParseResult::Error;
        }
    }
    return ParseResult::Run;
}

}  // namespace toolkit
