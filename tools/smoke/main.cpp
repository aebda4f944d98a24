// zi_smoke: drives a plug-in binary through our host and compares renderings across platforms.
//
//   zi_smoke run <plug-in binary> <out.pam> [--size WxH] [--frames N]
//   zi_smoke compare <a.pam> <b.pam> [--large-step N] [--max-mean X] [--max-large-share X]
//   zi_smoke perf <plug-in binary> <work folder>     # the performance log, switched on by a marker
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/smoke/PamFile.h"
#include "tools/smoke/PerfLogRun.h"
#include "tools/smoke/PictureDiff.h"
#include "tools/smoke/SmokeRun.h"

namespace {

// Exit code 2 marks a bad command line, while run and compare return 1 for a failed check.
int usage() {
    std::cerr << "usage: zi_smoke run <plug-in binary> <out.pam> [--size WxH] [--frames N]\n"
                 "       zi_smoke compare <a.pam> <b.pam> [--large-step N] [--max-mean X] [--max-large-share X]\n"
                 "       zi_smoke perf <plug-in binary> <work folder>\n";
    return 2;
}

// The frame clock must follow the host times we send, not the wall clock, for runs to be comparable.
void useHostClock() {
#if defined(_WIN32)
    _putenv_s("FX_DEMO_CLOCK", "1");
#else
    setenv("FX_DEMO_CLOCK", "1", 1);
#endif
}

bool parseSize(const char* text, uint32_t* w, uint32_t* h) {
    unsigned a = 0, b = 0;
    char tail = 0;
    // sscanf returns 3 when anything follows the height, so "320x180p" is rejected along with zero
    // sizes and sides over 8192.
    if (std::sscanf(text, "%ux%u%c", &a, &b, &tail) != 2 || a == 0 || b == 0 || a > 8192 || b > 8192) return false;
    *w = a;
    *h = b;
    return true;
}

bool parseNumber(const char* text, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The negated comparison also rejects NaN, and checking end rejects both trailing text and an
    // empty string.
    if (end == text || *end != '\0' || !(v >= 0.0)) return false;
    *out = v;
    return true;
}

int run(int argc, char** argv) {
    if (argc < 4) return usage();
    smoke::SmokeOptions options;
    options.pluginPath = argv[2];
    options.outputPath = argv[3];
    // Options come in flag-value pairs, so a flag without a value is a usage error.
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        double n = 0;
        if (!std::strcmp(argv[i], "--size")) {
            if (!parseSize(argv[i + 1], &options.width, &options.height)) return usage();
        } else if (!std::strcmp(argv[i], "--frames") && parseNumber(argv[i + 1], &n) && n >= 1 && n <= 10000) {
            options.frames = static_cast<uint32_t>(n);
        } else {
            return usage();
        }
    }
    // This is set only after the arguments have been accepted, so usage errors leave the
    // environment untouched.
    useHostClock();
    return smoke::runSmoke(options, std::cout) ? 0 : 1;
}

int compare(int argc, char** argv) {
    if (argc < 4) return usage();
    double largeStep = 24, maxMean = 1.0, maxLargeShare = 0.005;
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        // Each known flag points at the variable it overwrites, and an unknown flag leaves target
        // null and ends in usage.
        double* target = !std::strcmp(argv[i], "--large-step")        ? &largeStep
                         : !std::strcmp(argv[i], "--max-mean")        ? &maxMean
                         : !std::strcmp(argv[i], "--max-large-share") ? &maxLargeShare
                                                                      : nullptr;
        if (!target || !parseNumber(argv[i + 1], target)) return usage();
    }
    host::Picture a, b;
    std::string error;
    // Because of short-circuit evaluation, when the first file fails the second is not read.
    if (!smoke::readPam(argv[2], &a, &error) || !smoke::readPam(argv[3], &b, &error)) {
        std::cerr << "zi_smoke: " << error << "\n";
        return 1;
    }
    // The step is truncated to an int, so 24.9 behaves as 24.
    const smoke::PictureDiff d = smoke::comparePictures(a, b, static_cast<int>(largeStep));
    // A size mismatch fails regardless of the two thresholds.
    const bool ok = d.sameSize && d.meanChannelDiff <= maxMean && d.largeDiffShare <= maxLargeShare;
    // The share limit is printed as a percentage, so the default 0.005 shows as 0.5%.
    std::cout << (ok ? "ok   " : "FAIL ") << "pictures match within tolerance (mean <= " << maxMean
              << ", share off by more than " << largeStep << " <= " << maxLargeShare * 100.0 << "%): " << d.describe()
              << "\n";
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (!std::strcmp(argv[1], "run")) return run(argc, argv);
    if (!std::strcmp(argv[1], "compare")) return compare(argc, argv);
    // perf takes exactly two arguments, and any other count falls through to usage.
    if (!std::strcmp(argv[1], "perf") && argc == 4) {
        useHostClock();
        return smoke::runPerfLog(argv[2], argv[3], std::cout) ? 0 : 1;
    }
    return usage();
}
