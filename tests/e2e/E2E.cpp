/*
 * Provides the shared end-to-end support. Plug-in binaries are loaded once per process and kept
 * for its life, alongside the OpenGL fixture and a generated test picture. runChild re-runs a
 * single test in a child copy of the test executable with an altered environment. It marks the
 * child with ZI_E2E_CHILD, which inChild reads there, and collects the child's combined output and
 * exit status for ChildResult::passed to judge.
 */
#include "tests/e2e/E2E.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

extern char** environ;

namespace e2e {

namespace {

host::PluginLibrary* loadOnce(const char* path) {
    // Kept for the life of the process: the plug-in's process-wide state lives as long as the tests do.
    auto* lib = new host::PluginLibrary();
    if (!lib->load(path)) {
        ADD_FAILURE() << "cannot load " << path << ": " << lib->error();
        delete lib;
        return nullptr;
    }
    return lib;
}

constexpr const char* kChildMarker = "ZI_E2E_CHILD";

}  // namespace

host::PluginLibrary* dadiri() {
    // The static is initialised once, so a failed load is not retried; each later call records
    // another failure and returns null.
    static host::PluginLibrary* lib = loadOnce(ZI_PLUGIN_PATH);
    if (!lib) ADD_FAILURE() << "the plug-in binary is not loaded";
    return lib;
}

host::PluginLibrary* testFx() {
    static host::PluginLibrary* lib = loadOnce(ZI_TESTFX_PATH);
    if (!lib) ADD_FAILURE() << "the test plug-in binary is not loaded";
    return lib;
}

host::PluginLibrary* memoryFx() {
    static host::PluginLibrary* lib = loadOnce(ZI_MEMORYFX_PATH);
    if (!lib) ADD_FAILURE() << "the memory test plug-in binary is not loaded";
    return lib;
}

host::PluginLibrary* hookFx() {
    static host::PluginLibrary* lib = loadOnce(ZI_HOOKFX_PATH);
    if (!lib) ADD_FAILURE() << "the hook test plug-in binary is not loaded";
    return lib;
}

host::PluginLibrary* effectLibrary(size_t i) {
    // tried keeps a failed load from being retried, like the statics above.
    constexpr size_t kCount = std::size(kEffectBinaries);
    static host::PluginLibrary* libs[kCount] = {};
    static bool tried[kCount] = {};
    // Out-of-range indices return null without recording a failure.
    if (i >= kCount) return nullptr;
    // An entry naming the main plug-in's path shares dadiri()'s library, so that binary is loaded
    // only once.
    if (std::strcmp(kEffectBinaries[i].path, ZI_PLUGIN_PATH) == 0) return dadiri();
    if (!tried[i]) {
        tried[i] = true;
        libs[i] = loadOnce(kEffectBinaries[i].path);
    }
    if (!libs[i]) ADD_FAILURE() << kEffectBinaries[i].name << " is not loaded";
    return libs[i];
}

void GLTest::SetUp() {
    // An ASSERT in SetUp ends the test before its body runs.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "end-to-end tests need an X display (DISPLAY)";
    ASSERT_TRUE(context_.create()) << "no OpenGL 4.1 core context on DISPLAY=" << std::getenv("DISPLAY");
}

// Opaque quadrant picture: red and green step at the half-way lines, and blue ramps 40..200 across
// the width. Width 64 gives blue 200 at x = 63, and the width-1 guard avoids dividing by zero.
host::Picture testPicture(uint32_t width, uint32_t height) {
    host::Picture p = host::Picture::filled(width, height, 0, 0, 0, 255);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* px = p.at(x, y);
            const bool right = x * 2 >= width;
            const bool top = y * 2 >= height;
            px[0] = right ? 220 : 30;
            px[1] = top ? 200 : 60;
            px[2] = static_cast<uint8_t>(40 + (x * 160) / (width > 1 ? width - 1 : 1));
            px[3] = 255;
        }
    }
    return p;
}

bool inChild() { return std::getenv(kChildMarker) != nullptr; }

bool ChildResult::passed(const std::string& testName) const {
    // Any SKIPPED line fails the check even with exit code 0, and the exact OK line ties the
    // result to the requested test.
    return exitCode == 0 && output.find("[       OK ] " + testName) != std::string::npos &&
           output.find("[  SKIPPED ]") == std::string::npos;
}

ChildResult runChild(const std::string& testName, const std::vector<EnvChange>& env) {
    ChildResult result;

    std::vector<std::string> vars;
    // Inherited variables are copied except the marker and any name an EnvChange mentions, so an
    // EnvChange without a value removes its variable.
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = name == kChildMarker;
        for (const EnvChange& c : env) replaced = replaced || c.name == name;
        if (!replaced) vars.push_back(entry);
    }
    for (const EnvChange& c : env) {
        if (c.value) vars.push_back(c.name + "=" + *c.value);
    }
    // The marker is added last, so the child always sees it set to 1.
    vars.push_back(std::string(kChildMarker) + "=1");

    std::vector<char*> envp;
    // envp points into the strings in vars, which stay alive until posix_spawn has run.
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    // /proc/self/exe re-runs this same binary, filtered to one test, with colour off so the OK and
    // SKIPPED markers match as plain text.
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + testName;
    std::string color = "--gtest_color=no";
    std::vector<char*> argv = {exe.data(), filter.data(), color.data(), nullptr};

    int fds[2];
    if (pipe(fds) != 0) {
        result.output = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both stdout and stderr go to the pipe; the child then closes both original pipe ends,
    // leaving only the duplicated descriptors.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end here; otherwise the read below would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        result.output = std::string("posix_spawn failed: ") + std::strerror(rc);
        return result;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            result.output.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    // Retries a waitpid interrupted by a signal.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // exitCode is -1 when the child did not exit normally, and a killing signal is also noted in
    // the output.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) result.output += "\n(child killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    return result;
}

}  // namespace e2e
