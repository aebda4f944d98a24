// Runs one of the built tools (fxrender, fxview) as a user would and keeps what it printed.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ToolResult {
    int exitCode = -1;   // -1 when it did not exit normally (a crash)
    std::string output;  // standard output and error together
};

// `seconds` bounds the run: a tool still running then is killed and reported with exit code -1.
ToolResult runTool(const std::string& program, const std::vector<std::string>& args, int seconds = 120);

}  // namespace e2e
