// fxrender: renders frames through an FFGL 2.x plug-in binary and writes them as PNG files plus a
// contact sheet. `fxrender --help` lists the options.
#include <cstdlib>
#include <iostream>

#include "tools/fxrender/CommandLine.h"
#include "tools/fxrender/RenderJob.h"

#ifndef ZI_DEFAULT_PLUGIN
#define ZI_DEFAULT_PLUGIN "ZizEdovov.so"
#endif

int main(int argc, char** argv) {
    fxrender::RenderOptions options;
    std::string error;
    switch (fxrender::parseCommandLine(argc, argv, &options, &error)) {
        case toolkit::ParseResult::Help:
            std::cout << fxrender::usageText();
            return 0;
        case toolkit::ParseResult::Error:
            std::cerr << "fxrender: error: " << error << "\n";
            return static_cast<int>(fxrender::JobResult::BadInput);
        case toolkit::ParseResult::Run:
            break;
    }
    if (options.pluginPath.empty()) options.pluginPath = ZI_DEFAULT_PLUGIN;

    // The plug-in's frame clock follows the host times we send only with this variable present before
    // its first frame; renders are then repeatable.
#if defined(_WIN32)
    _putenv_s("FX_DEMO_CLOCK", "1");
#else
    setenv("FX_DEMO_CLOCK", "1", 1);
#endif
    fxrender::stopOnInterrupt();
    return static_cast<int>(fxrender::runJob(options, std::cerr));
}
