// fxparams: what a plug-in binary says about itself, asked through the FFGL host interface (no GL).
//
//   fxparams [--plugin PATH] --version            "major.minor" from the information record (code 13)
//   fxparams [--plugin PATH] [--out FILE]         the parameter reference (Markdown), to FILE or stdout
//   fxparams [--plugin PATH] --check FILE         exit 1 when FILE is not what the plug-in gives now
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "host/PluginHost.h"
#include "host/toolkit/PageDifference.h"
#include "host/toolkit/TextFiles.h"
#include "tools/fxparams/Reference.h"
#include "host/toolkit/ParamBinding.h"

namespace {

// The exit statuses listed here are the ones main returns; the text goes to standard output for
// --help and to standard error after a command-line error.
const char* const kUsage =
    "usage: fxparams [--plugin PATH] [--version | --out FILE | --check FILE]\n"
    "  --plugin PATH   the plug-in binary (default: the ZizEdovov of this build)\n"
    "  --version       print the plug-in's version, major.minor, from its information record\n"
    "  --out FILE      write the parameter reference (Markdown) to FILE instead of standard output\n"
    "  --check FILE    compare FILE with the reference the plug-in gives; exit 1 when they differ\n"
    "  -h, --help      this text\n"
    "Exit status: 0 done, 1 FILE differs or the plug-in does not answer, 2 bad command line, plug-in or file.\n";

// Prints the error and the usage text and returns the command-line exit status 2.
int usage(const char* error) {
    std::cerr << "fxparams: error: " << error << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugin = ZI_DEFAULT_PLUGIN, out, check;
    bool version = false;
    // No positional arguments are taken here: every word must be an option. Repeating an option
    // keeps its last value, and --version, --out and --check are not checked against each other.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as the option's value by advancing i, so the loop does not
        // read it as an option; false when the option is the last word.
        auto value = [&](std::string* to) {
            if (i + 1 >= argc) return false;
            *to = argv[++i];
            return true;
        };
        if (a == "--plugin") {
            if (!value(&plugin)) return usage("--plugin needs a path");
        } else if (a == "--out") {
            if (!value(&out)) return usage("--out needs a file");
        } else if (a == "--check") {
            if (!value(&check)) return usage("--check needs a file");
        } else if (a == "--version") {
            version = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            // The temporary string lives until the end of this full expression, so its c_str stays
            // valid while usage prints it.
            return usage(("unknown option '" + a + "'").c_str());
        }
    }

    host::PluginLibrary lib;
    if (!lib.load(plugin)) {
        std::cerr << "fxparams: error: cannot load '" << plugin << "': " << lib.error() << "\n";
        return 2;
    }
    // --version is answered right after loading and wins over --out and --check; a plug-in without
    // the extended record counts as not answering, status 1, not as a bad plug-in.
    if (version) {
        const std::string v = fxparams::pluginVersion(lib);
        if (v.empty()) {
            std::cerr << "fxparams: error: " << plugin << " gives no extended information record (code 13)\n";
            return 1;
        }
        std::cout << v << "\n";
        return 0;
    }

    std::vector<toolkit::ParamInfo> params;
    std::string page, error;
    // writeReference runs only if describeParams succeeded; either one's failure, including a
    // parameter missing from Meanings.cpp, leaves its reason in error and exits 1.
    if (!toolkit::describeParams(lib, &params, &error) || !fxparams::writeReference(lib, params, &page, &error)) {
        std::cerr << "fxparams: error: " << plugin << ": " << error << "\n";
        return 1;
    }
    // --check is handled before --out, so when both are given the out file is not written.
    if (!check.empty()) {
        std::string text;
        if (!toolkit::readTextFile(check, &text)) {
            std::cerr << "fxparams: error: cannot read '" << check << "'\n";
            return 2;
        }
        const std::string difference = toolkit::firstDifference(text, page, "  file:      ", "  plug-in:   ");
        if (!difference.empty() || text != page) {
            std::cerr << "fxparams: " << check << " differs from what " << plugin << " says, "
                      << (difference.empty() ? std::string("in its line ends") : difference)
                      << "\nWrite it again: build/fxparams --out " << check << "\n";
            return 1;
        }
        std::cout << "fxparams: " << check << " matches " << plugin << " (" << params.size() << " parameters)\n";
        return 0;
    }
    if (out.empty()) {
        std::cout << page;
        return 0;
    }
    // Binary mode keeps the page's '\n' endings, so the written file passes a later --check byte
    // for byte.
    std::ofstream file(out, std::ios::binary);
    file << page;
    if (!file.flush()) {
        std::cerr << "fxparams: error: cannot write '" << out << "'\n";
        return 2;
    }
    return 0;
}
