/*
 * Starts a tool with posix_spawn, sending its standard output and error into one temporary file,
 * then polls every 20 ms until it exits or the time limit passes, when it is killed. Whatever the
 * file holds is then appended to the result and the file removed, so a killed run's output starts
 * with a note of the kill. Built only outside Windows.
 */
#include "tests/e2e/ToolRun.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawn so the tool inherits this process's environment unchanged.
extern char** environ;

namespace e2e {

ToolResult runTool(const std::string& program, const std::vector<std::string>& args, int seconds) {
    ToolResult result;
    // mkstemp rewrites the trailing XXXXXX in place, so the template must be a writable array.
    char logName[] = "/tmp/zi-tool-XXXXXX";
    const int logFd = mkstemp(logName);
    if (logFd < 0) {
        result.output = "mkstemp failed";
        return result;
    }
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers point into words, which must stay alive until posix_spawn has copied them.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    // In the child the log is duplicated onto descriptors 1 and 2 before its own descriptor is
    // closed, so the tool holds only those two.
    posix_spawn_file_actions_addclose(&actions, logFd);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path to the executable.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The file stays reachable by name for reading back after the run.
    close(logFd);
    if (rc != 0) {
        unlink(logName);
        result.output = "cannot start " + program;
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    bool exited = false;
    while (!exited) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            exited = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waiting after the kill reaps the child; exited stays false, so the exit code becomes
            // -1.
            waitpid(pid, &status, 0);
            result.output = "(killed after " + std::to_string(seconds) + " s)\n";
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::ifstream log(logName);
    std::ostringstream text;
    text << log.rdbuf();
    result.output += text.str();
    unlink(logName);
    // A normal exit gives the tool's status; a kill or death by signal gives -1.
    result.exitCode = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace e2e

#endif
