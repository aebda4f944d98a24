// The commands of an fxview script, read and checked before the window opens so that a mistake stops the
// run at once with its line number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxview {

struct Command {
    enum class Kind { Param, Step, Size, SourceSize, Bpm, Tap, Play, Reset, Save, Screenshot, WaitSave, Quit };
    Kind kind = Kind::Quit;
    std::string text;  // Param: "Name=Value"; Save, Screenshot: the path
    uint32_t count = 1;           // Step
    uint32_t width = 0, height = 0;  // Size
    double number = 0.0;          // Bpm, Play, WaitSave (seconds)
    int line = 0;
};

// Reads FILE; false with "FILE:LINE: what is wrong" in `error`.
bool readScript(const std::string& path, std::vector<Command>* commands, std::string* error);
// The same from text (`name` names it in errors).
bool parseScript(const std::string& text, const std::string& name, std::vector<Command>* commands, std::string* error);

}  // namespace fxview
