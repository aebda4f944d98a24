/*
 * Watches a .glsl effect file, checks each saved version and stages copies of the plug-in that
 * runs it. open records both paths and the file's time and size, and sets ZI_LIVE_EFFECT in the
 * process environment. saved polls that time and size, and check compiles the programs built from
 * the saved text in the current GL context. Until open succeeds path_ is empty and saved returns
 * false.
 */
#include "tools/fxview/LiveFile.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include <GL/glew.h>

#include "framework/EffectAnnotations.h"
#include "framework/EffectComposition.h"
#include "host/toolkit/TextFiles.h"
#include "kit/EffectPrelude.h"

namespace fs = std::filesystem;

namespace fxview {

namespace {

// The driver's log of one fragment source; empty when it compiles.
std::string compileErrors(const std::string& source) {
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    if (!shader) return "cannot make a shader object";
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // GL's log length counts the terminator and may be 0, so the buffer has at least one byte; the
    // resize below cuts at the first NUL.
    std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    glDeleteShader(shader);
    if (ok == GL_TRUE) return "";
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log.empty() ? "does not compile" : log;
}

double wallSeconds(const struct timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

}  // namespace

bool LiveFile::open(const std::string& glslPath, const std::string& livePlugin, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(glslPath, ec)) {
        *error = "no effect file at '" + glslPath + "'";
        return false;
    }
    if (!fs::is_regular_file(livePlugin, ec)) {
        *error = "no live plug-in at '" + livePlugin + "' (build the target ZizLive)";
        return false;
    }
    path_ = glslPath;
    plugin_ = livePlugin;
    // Taken now so that the first saved() reports only changes made after open.
    stamp_ = fs::last_write_time(path_, ec);
    size_ = fs::file_size(path_, ec);
    setenv("ZI_LIVE_EFFECT", path_.c_str(), 1);
    return true;
}

bool LiveFile::stageBinary(std::string* copyPath, std::string* error) {
    // One folder per process and a new name per copy (ZizLive-1.so, ZizLive-2.so, ...), so each
    // load in this process is of a file not loaded before.
    const fs::path dir = fs::temp_directory_path() / ("fxview-live-" + std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path copy = dir / ("ZizLive-" + std::to_string(++copies_) + ".so");
    if (!fs::copy_file(plugin_, copy, fs::copy_options::overwrite_existing, ec)) {
        *error = "cannot copy the live plug-in to " + copy.string() + ": " + ec.message();
        return false;
    }
    *copyPath = copy.string();
    return true;
}

bool LiveFile::saved(double now) {
    // At most one look per 0.1 s of `now`; lastLook_ moves only when a look is made.
    if (!active() || now - lastLook_ < 0.1) return false;
    lastLook_ = now;
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(path_, ec);
    if (ec) return false;  // being replaced: look again next time
    const std::uintmax_t size = fs::file_size(path_, ec);
    // A change in either the time or the size counts as a save; a failed read keeps the old
    // values, so the next look tries again.
    if (ec || (stamp == stamp_ && size == size_)) return false;
    stamp_ = stamp;
    size_ = size;
    struct stat st {};
    // st_mtim is on the wall clock, the clock secondsSinceSaved reads with CLOCK_REALTIME; a
    // failed stat leaves 0, which that method reports as unknown.
    savedAt_ = ::stat(path_.c_str(), &st) == 0 ? wallSeconds(st.st_mtim) : 0.0;
    return true;
}

double LiveFile::secondsSinceSaved() const {
    struct timespec now {};
    if (savedAt_ <= 0.0 || clock_gettime(CLOCK_REALTIME, &now) != 0) return 0.0;
    return wallSeconds(now) - savedAt_;
}

std::string LiveFile::check() const {
    std::string text;
    if (!toolkit::readTextFile(path_, &text)) return path_ + ": cannot read the file\n";
    const framework::AnnotationResult read = framework::readAnnotations(text);
    std::string out;
    // Every annotation error is listed, one per line, and any of them stops the check before
    // programs are built.
    for (const framework::AnnotationError& e : read.errors) out += path_ + ":" + std::to_string(e.line) + ": " + e.message + "\n";
    if (!out.empty()) return out;
    const framework::ComposedEffect fx = framework::composeAnnotated(read.description, text);
    const std::string prelude = kit::effectFragmentPrelude(fx.params);
    const struct {
        const char* name;
        const std::string& source;
    } programs[] = {{"full", fx.sources.full},
                    {"lean", fx.sources.lean},
                    {"pre", fx.sources.pre},
                    {"state", fx.sources.state}};
    for (const auto& p : programs) {
        if (p.source.empty()) continue;
        // Each program is compiled with the parameter prelude in front and empty ones are skipped.
        // The first failure ends the check, with its log passed through framework::mapCompilerLog
        // together with the file's path.
        const std::string log = compileErrors(prelude + p.source);
        if (!log.empty()) return "the " + std::string(p.name) + " program:\n" + framework::mapCompilerLog(log, path_);
    }
    return "";
}

}  // namespace fxview
