/*
 * Runs the plug-in's performance logging end to end in this process. The order of steps matters.
 * The base folder is emptied and rebuilt, the perf_on marker is written, and the environment is
 * repointed, all before the GL context is made and the library is loaded. One instance then
 * renders, inside a scope that destroys it before perf.log is read. Each line of that log must
 * then parse and name the 320x180 size.
 */
#include "tools/smoke/PerfLogRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/GLContext.h"
#include "host/PluginHost.h"
#include "host/Texture.h"
#include "tools/smoke/SyntheticInput.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace smoke {

namespace fs = std::filesystem;

namespace {

// Latin letters with diacritics, a Cyrillic and a CJK character: outside every ANSI code page at once.
constexpr const char* kProfileName = "Profil \xC3\x9Cn\xC3\xAF \xD0\x96 \xE6\x97\xA5";

// The variable the plug-in's candidate folders start from, set for this process before the plug-in is
// loaded; the others that could name a folder are removed.
void pointHomeAt(const fs::path& profile) {
#if defined(_WIN32)
    // The wide call carries the non-ASCII profile path unchanged. A nullptr value deletes the
    // variable from this process's environment.
    SetEnvironmentVariableW(L"USERPROFILE", profile.wstring().c_str());
    SetEnvironmentVariableW(L"OneDrive", nullptr);
    SetEnvironmentVariableW(L"FX_PERF", nullptr);
#else
    // The path's native bytes go into HOME, and the other two variables are removed.
    setenv("HOME", profile.string().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("FX_PERF");
#endif
}

}  // namespace

bool runPerfLog(const std::string& pluginPath, const std::string& base, std::ostream& log) {
    // u8path keeps the UTF-8 profile name intact, so the folder on disk gets the intended
    // characters on every platform.
    const fs::path profile = fs::absolute(fs::u8path(base)) / fs::u8path(kProfileName);
    const fs::path product = profile / "Documents" / "ZevER";
    std::error_code ec;
    // Emptying the base means lines from an earlier run cannot satisfy the check. The error-code
    // overloads keep both calls from throwing; only create_directories' outcome is tested.
    fs::remove_all(fs::u8path(base), ec);
    fs::create_directories(product, ec);
    if (ec) {
        log << "FAIL cannot make " << product.u8string() << ": " << ec.message() << "\n";
        return false;
    }
    // The marker only has to exist; it holds a single newline.
    std::ofstream(product / "perf_on").put('\n');
    pointHomeAt(profile);

    host::GLContext gl;
    if (!gl.create(4, 1)) {
        log << "FAIL no GL 4.1 core context\n";
        return false;
    }
    host::PluginLibrary lib;
    if (!lib.load(pluginPath)) {
        log << "FAIL cannot load " << pluginPath << ": " << lib.error() << "\n";
        return false;
    }
    constexpr uint32_t kWidth = 320, kHeight = 180;
    host::HostFramebuffer framebuffer;
    host::InputTexture input;
    if (!framebuffer.create(kWidth, kHeight) || !input.create(syntheticFrame(kWidth, kHeight, 0))) {
        log << "FAIL host framebuffer or input texture\n";
        return false;
    }
    int frames = 0;
    {
        host::Instance instance = lib.instantiate({0, 0, kWidth, kHeight});
        if (!instance.valid()) {
            log << "FAIL instantiate\n";
            return false;
        }
        // The first line comes with the first frame five seconds after logging started.
        const auto start = std::chrono::steady_clock::now();
        // Runs 5.6 s so the line due five seconds in has time to arrive. Host time still advances
        // 1/60 s per frame: frame 120 is sent 12.0 s.
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(5600)) {
            instance.setTime(10.0 + frames / 60.0);
            framebuffer.bind();
            if (instance.processFrame(input.record(), framebuffer.fbo()) != kit::kFFSuccess) {
                log << "FAIL frame " << frames << "\n";
                return false;
            }
            ++frames;
        }
    }

    std::vector<std::string> lines;
    std::ifstream in(product / "perf.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    log << (lines.empty() ? "FAIL " : "ok   ") << lines.size() << " line(s) in " << (product / "perf.log").u8string()
        << " after " << frames << " frames\n";
    // A missing or empty log fails the run even though the loop then checks no line.
    bool ok = !lines.empty();
    // Each line must carry the effect name, padded to 18 characters, at column 21 (after the
    // 19-character timestamp and two spaces). Then come WIDTHxHEIGHT, a scale percentage and an
    // fps figure, and sscanf must fill all four. Only a size of 320x180 with a positive fps counts
    // as good; the scale is parsed but not compared.
    for (const std::string& line : lines) {
        int width = 0, height = 0;
        double scale = 0, fps = 0;
        // "YYYY-MM-DD HH:MM:SS  Viz Dadiri        320x180   scale 100%  ..."
        const bool parsed = line.size() > 39 && line.compare(21, 18, "Viz Dadiri        ") == 0 &&
                            std::sscanf(line.c_str() + 39, "%dx%d scale %lf%% %lf fps", &width, &height, &scale, &fps) == 4;
        const bool good = parsed && width == static_cast<int>(kWidth) && height == static_cast<int>(kHeight) && fps > 0.0;
        log << (good ? "ok   " : "FAIL ") << line << "\n";
        ok = ok && good;
    }
    return ok;
}

}  // namespace smoke
