// zi_effectgen: makes a plug-in from a one-file effect at build time. Reads the effect's annotations (a line
// that cannot be read stops the build with its file, line and what is expected), compiles every program made
// from the text (full, lean, pre, state) with glslangValidator, with the messages' lines put back on the
// effect's own file, and only then writes the C++ that registers the plug-in and embeds the text, so the
// plug-in reads no file at run time.
//
//   zi_effectgen --effect <file.glsl> --binary <name> --out <registration.cpp>
//                [--glslang <glslangValidator>] [--programs <folder>] [--shown-as <path>]
//   zi_effectgen --reference    the annotation reference (Markdown), as docs/effect-authors.md holds it
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/EffectAnnotations.h"
#include "framework/EffectComposition.h"
#include "framework/ShaderAssembly.h"
#include "kit/EffectPrelude.h"

namespace {

const char* const kUsage =
    "usage: zi_effectgen --effect FILE.glsl --binary NAME --out REGISTRATION.cpp [--glslang PATH] [--programs DIR]\n"
    "                    [--shown-as PATH]\n"
    "       zi_effectgen --reference\n";

struct Options {
    std::string effect;
    std::string binary;
    std::string out;
    std::string glslang;
    std::string programs;
    std::string shownAs;
    bool reference = false;
};

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// glslang's "ERROR: 1:12: 'x' : undeclared identifier" as "<file>:12: error: 'x' : undeclared identifier
// (full program)". A message outside the effect's text names the framework's part and the program's line.
std::string authorMessages(const std::string& output, const std::string& file, const std::string& program, int& count) {
    std::stringstream in(output);
    std::string line;
    std::string out;
    count = 0;
    while (std::getline(in, line)) {
        std::string kind;
        if (line.rfind("ERROR: ", 0) == 0) kind = "error";
        else if (line.rfind("WARNING: ", 0) == 0) kind = "warning";
        else continue;
        std::string rest = line.substr(kind == "error" ? 7 : 9);
        int string = -1;
        int number = 0;
        char colon = 0;
        std::istringstream place(rest);
        if (!(place >> string >> colon >> number) || colon != ':') {
            if (rest.find("compilation errors") != std::string::npos || rest.find("No code generated") != std::string::npos)
                continue;
            out += file + ": " + kind + ": " + rest + " (" + program + " program)\n";
            ++count;
            continue;
        }
        const size_t after = rest.find(':', rest.find(':') + 1);
        std::string message = after == std::string::npos ? rest : rest.substr(after + 1);
        while (!message.empty() && message.back() == ' ') message.pop_back();
        if (message.find("compilation terminated") != std::string::npos) continue;
        (void)string;
        if (number > framework::kEffectLineBase && number <= framework::kWrapperLineBase)
            out += file + ":" + std::to_string(number - framework::kEffectLineBase) + ": " + kind + ":" + message + " (" +
                   program + " program)\n";
        else
            out += file + ": " + kind + ":" + message + " (" + program + " program, in the framework's " +
                   (number > framework::kWrapperLineBase ? "wrapper main() at its line " +
                                                               std::to_string(number - framework::kWrapperLineBase)
                                                         : "library at the program's line " + std::to_string(number)) +
                   ": a name of the effect's may clash with it)\n";
        ++count;
    }
    return out;
}

// Compiles one program with glslang; false after printing the author's messages.
// Messages already shown for an earlier program: the lean, pre and state programs repeat the full one's.
std::vector<std::string> gShown;

bool checkProgram(const Options& o, const std::string& shown, const std::string& program, const std::string& source) {
    const std::string path = o.programs + "/" + program + ".frag";
    if (!writeFile(path, source)) {
        std::cerr << "zi_effectgen: cannot write " << path << "\n";
        return false;
    }
    const std::string log = path + ".log";
    const std::string command = "\"" + o.glslang + "\" -S frag \"" + path + "\" > \"" + log + "\" 2>&1";
    const int status = std::system(command.c_str());
    std::string output;
    readFile(log, output);
    int count = 0;
    const std::string messages = authorMessages(output, shown, program, count);
    if (status != 0 || count > 0) {
        std::stringstream lines(messages);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string key = line.substr(0, line.rfind(" ("));
            bool seen = false;
            for (const std::string& k : gShown) seen = seen || k == key;
            if (!seen) std::cerr << line << "\n";
            gShown.push_back(key);
        }
        if (count == 0) std::cerr << shown << ": glslangValidator failed on the " << program << " program:\n" << output;
        return false;
    }
    return true;
}

std::string cppString(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size() || at == 0; at += 12000) {
        out += "R\"zi_effect(" + text.substr(at, 12000) + ")zi_effect\"\n";
        if (text.empty()) break;
    }
    return out;
}

std::string registration(const Options& o, const std::string& shown, const std::string& text,
                         const framework::EffectDescription& d) {
    const std::string ns = "zi_effect_" + o.binary;
    return "// Made by zi_effectgen from " + shown + " for " + o.binary + "; do not edit.\n"
           "#include \"framework/ZIRora.h\"\n#include \"plugin/RegisterEffect.h\"\n\nnamespace " + ns + " {\n\n"
           "const char* const kText =\n" + cppString(text) + ";\n\n"
           "class Effect : public framework::ZIRora {\npublic:\n    Effect() { setupAnnotated(kText, \"" + shown + "\"); }\n};\n\n}  // namespace " +
           ns + "\n\nZI_REGISTER_EFFECT(" + ns + "::Effect, \"" + d.id + "\", \"" + d.name + "\", " +
           std::to_string(d.versionMajor) + ", " + std::to_string(d.versionMinor) + ");\n";
}

int run(const Options& o) {
    const std::string shown = o.shownAs.empty() ? o.effect : o.shownAs;
    std::string text;
    if (!readFile(o.effect, text)) {
        std::cerr << shown << ": cannot read the effect's file\n";
        return 1;
    }
    const framework::AnnotationResult read = framework::readAnnotations(text);
    bool ok = read.ok();
    for (const framework::AnnotationError& e : read.errors) std::cerr << shown << ":" << e.line << ": error: " << e.message << "\n";
    const framework::EffectDescription& d = read.description;
    if (ok && d.id.empty()) std::cerr << shown << ":1: error: no //@ id line: a one-file effect names its four-character ID\n";
    if (ok && d.name.empty()) std::cerr << shown << ":1: error: no //@ name line: a one-file effect names itself to the host\n";
    ok = ok && !d.id.empty() && !d.name.empty();
    if (!ok) return 1;

    if (!o.glslang.empty()) {
        const framework::ComposedEffect composed = framework::composeAnnotated(d, text);
        const std::string prelude = kit::effectFragmentPrelude(composed.params);
        bool compiled = checkProgram(o, shown, "full", prelude + composed.sources.full);
        if (!composed.sources.lean.empty()) compiled = checkProgram(o, shown, "lean", prelude + composed.sources.lean) && compiled;
        if (!composed.sources.pre.empty()) compiled = checkProgram(o, shown, "pre", prelude + composed.sources.pre) && compiled;
        if (!composed.sources.state.empty())
            compiled = checkProgram(o, shown, "state", prelude + composed.sources.state) && compiled;
        if (!compiled) return 1;
    }
    if (!writeFile(o.out, registration(o, shown, text, d))) {
        std::cerr << "zi_effectgen: cannot write " << o.out << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--effect") ok = value(o.effect);
        else if (a == "--binary") ok = value(o.binary);
        else if (a == "--out") ok = value(o.out);
        else if (a == "--glslang") ok = value(o.glslang);
        else if (a == "--programs") ok = value(o.programs);
        else if (a == "--shown-as") ok = value(o.shownAs);
        else if (a == "--reference") o.reference = true;
        else if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        } else ok = false;
        if (!ok) {
            std::cerr << "zi_effectgen: bad argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    if (o.reference) {
        std::cout << framework::annotationReference();
        return 0;
    }
    if (o.effect.empty() || o.binary.empty() || o.out.empty() || (!o.glslang.empty() && o.programs.empty())) {
        std::cerr << kUsage;
        return 2;
    }
    return run(o);
}
