/*
 * Turns script text into a list of Commands, one per non-empty line, and stops at the first line
 * it cannot read. Each line is split into a command word and a trimmed argument, then checked
 * against that word's form and range. Errors name the script and the line.
 */
#include "tools/fxview/Script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "host/toolkit/CommandOptions.h"
#include "host/toolkit/TextFiles.h"

namespace fxview {

namespace {

std::string trimmed(const std::string& s) {
    // Carriage returns count as blanks, so scripts with CRLF line ends read the same.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool number(const std::string& text, double min, double max, double* out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be the number, within [min, max] inclusive; "2s", "" and infinities are
    // refused.
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < min || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

bool parseScript(const std::string& text, const std::string& name, std::vector<Command>* commands, std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // A # starts a comment anywhere on the line. line counts every line, blank ones too, so
        // errors use the file's own numbering.
        const std::string l = trimmed(raw.substr(0, raw.find('#')));
        if (l.empty()) continue;
        const size_t space = l.find_first_of(" \t");
        const std::string word = l.substr(0, space);
        const std::string arg = space == std::string::npos ? "" : trimmed(l.substr(space));
        const std::string where = name + ":" + std::to_string(line) + ": ";
        Command c;
        c.line = line;
        double v = 0.0;
        // Only the NAME=VALUE shape is checked here, not the name or the value.
        if (word == "param" && arg.find('=') != std::string::npos && arg.front() != '=') {
            c.kind = Command::Kind::Param;
            c.text = arg;
        } else if (word == "step" && (arg.empty() || number(arg, 1, 100000, &v))) {
            c.kind = Command::Kind::Step;
            c.count = arg.empty() ? 1 : static_cast<uint32_t>(v);
            // step 2.5 passes the range test and is refused here; step 0 fails the range test and
            // falls through to the general error.
            if (!arg.empty() && v != std::floor(v)) {
                *error = where + "step takes a whole number of frames";
                return false;
            }
        } else if (word == "size" && arg == "source") {
            c.kind = Command::Kind::SourceSize;
        } else if (word == "size" && toolkit::parseSize(arg, &c.width, &c.height)) {
            c.kind = Command::Kind::Size;
        } else if (word == "bpm" && number(arg, 1, 1000, &c.number)) {
            c.kind = Command::Kind::Bpm;
        } else if (word == "tap" && arg.empty()) {
            c.kind = Command::Kind::Tap;
        } else if (word == "play" && number(arg, 0, 3600, &c.number)) {
            c.kind = Command::Kind::Play;
        } else if (word == "reset" && arg.empty()) {
            c.kind = Command::Kind::Reset;
        } else if ((word == "save" || word == "screenshot") && !arg.empty()) {
            c.kind = word == "save" ? Command::Kind::Save : Command::Kind::Screenshot;
            c.text = arg;
        } else if (word == "wait-save" && number(arg, 0, 3600, &c.number)) {
            c.kind = Command::Kind::WaitSave;
        } else if (word == "quit" && arg.empty()) {
            c.kind = Command::Kind::Quit;
        } else {
            *error = where + "cannot do '" + l +
                     "' (commands: param NAME=VALUE, step [N], size WxH|source, bpm B, tap, play SECONDS, reset, "
                     "save PATH, screenshot PATH, wait-save SECONDS, quit)";
            // Commands from the lines before this one stay in `commands`.
            return false;
        }
        commands->push_back(c);
    }
    return true;
}

bool readScript(const std::string& path, std::vector<Command>* commands, std::string* error) {
    std::string text;
    if (!toolkit::readTextFile(path, &text)) {
        *error = "cannot read the script '" + path + "'";
        return false;
    }
    // The path doubles as the name in error messages.
    return parseScript(text, path, commands, error);
}

}  // namespace fxview
