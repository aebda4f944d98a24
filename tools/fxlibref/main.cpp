// fxlibref: the shader library reference (docs/shader-library.md), from the library's .glsl files and the
// lines the kit and the framework put in front of the library. No GL.
//
//   fxlibref [--out FILE | --check FILE] [FILE.glsl ...]   the library's files in library order (default: this
//                                                           build's shaderlib/*.glsl)
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/ShaderAssembly.h"
#include "host/toolkit/PageDifference.h"
#include "host/toolkit/TextFiles.h"
#include "kit/Effect.h"
#include "shaderlib/ShaderLibrary.h"
#include "tools/fxlibref/LibraryReference.h"

namespace {

// Shown on standard output for --help and on standard error after each command-line error; the
// statuses it lists are the ones main returns.
const char* const kUsage =
    "usage: fxlibref [--out FILE | --check FILE] [FILE.glsl ...]\n"
    "The shader library reference (Markdown): what the kit's prelude, the framework's lines and the library's\n"
    "files declare, with the comments above each declaration.\n"
    "  FILE.glsl ...   the library's files in library order (default: shaderlib/*.glsl of this build's sources)\n"
    "  --out FILE      write the reference to FILE instead of standard output\n"
    "  --check FILE    compare FILE with the reference the library gives now; exit 1 when they differ\n"
    "  -h, --help      this text\n"
    "Exit status: 0 done, 1 FILE differs, 2 bad command line or a file that cannot be read or written.\n";

// Returns 2, the bad-command-line status, so each caller can simply return usage(...).
int usage(const std::string& error) {
    std::cerr << "fxlibref: error: " << error << "\n" << kUsage;
    return 2;
}

// Splits the build's ZI_SHADERLIB_FILES list at each '|', keeping its order, which becomes the
// order of the page's sections.
std::vector<std::string> defaultFiles() {
    std::vector<std::string> out;
    std::istringstream list(ZI_SHADERLIB_FILES);  // joined by '|'
    for (std::string f; std::getline(list, f, '|');) out.push_back(f);
    return out;
}

// Everything of an assembled source before its safe-math block.
std::string frontOf(const std::string& source) { return source.substr(0, source.find(shaderlib::safeMathBlock())); }

}  // namespace

int main(int argc, char** argv) {
    std::string out, check;
    std::vector<std::string> paths;
    // A repeated --out or --check keeps its last file; any other word starting with '-', a lone
    // '-' included, is rejected, and every remaining word is a library path.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--out" || a == "--check") {
            if (i + 1 >= argc) return usage(a + " needs a file");
            (a == "--out" ? out : check) = argv[++i];
        } else if (a.rfind("-", 0) == 0) {
            return usage("unknown option '" + a + "'");
        } else {
            paths.push_back(a);
        }
    }
    if (!out.empty() && !check.empty()) return usage("--out and --check exclude each other");
    if (paths.empty()) paths = defaultFiles();

    std::vector<fxlibref::LibraryFile> files;
    for (const std::string& p : paths) {
        fxlibref::LibraryFile f;
        if (!toolkit::readTextFile(p, &f.text)) {
            std::cerr << "fxlibref: error: cannot read '" << p << "'\n";
            return 2;
        }
        // The page name starts at the last "shaderlib/", so /src/x/shaderlib/common_head.glsl
        // shows as shaderlib/common_head.glsl and headings and anchors do not depend on where the
        // sources sit; other paths are shown whole.
        const size_t at = p.rfind("shaderlib/");
        f.name = at == std::string::npos ? p : p.substr(at);
        files.push_back(f);
    }

    // Every switch is on so each feature define shows its on value and the pre and state programs
    // are assembled too; the empty effect text adds nothing of its own.
    framework::AssemblySwitches on;
    on.genericInertia = on.motionReveal = on.make3D = on.preEnabled = on.stateEnabled = true;
    const pipeline::EffectSources sources = framework::assembleSources("", on);
    // Each source is cut just before the safe-math block, since the page shows only the lines in
    // front of it; if the block is absent, find gives npos and the whole source stays.
    const fxlibref::FrontLines front{kit::effectFragmentPrelude({}), frontOf(sources.full), frontOf(sources.pre),
                                     frontOf(sources.state)};
    const std::string page = fxlibref::writeReference(front, files);

    if (!check.empty()) {
        std::string text;
        if (!toolkit::readTextFile(check, &text)) {
            std::cerr << "fxlibref: error: cannot read '" << check << "'\n";
            return 2;
        }
        // Any byte difference fails the check; when firstDifference names no line, the message
        // blames the line endings instead.
        if (text != page) {
            const std::string difference = toolkit::firstDifference(text, page, "  file:     ", "  library:  ");
            std::cerr << "fxlibref: " << check << " differs from the shader library, "
                      << (difference.empty() ? std::string("in its line ends") : difference)
                      << "\nWrite it again: build/fxlibref --out " << check << "\n";
            return 1;
        }
        std::cout << "fxlibref: " << check << " matches the shader library (" << files.size() << " files)\n";
        return 0;
    }
    if (out.empty()) {
        std::cout << page;
        return 0;
    }
    // Binary mode keeps the page's '\n' endings untranslated, and the failed flush catches a file
    // that could not be opened or written.
    std::ofstream file(out, std::ios::binary);
    file << page;
    if (!file.flush()) {
        std::cerr << "fxlibref: error: cannot write '" << out << "'\n";
        return 2;
    }
    return 0;
}
