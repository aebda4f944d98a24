// fxview: a live preview host for FFGL 2.x plug-ins. `fxview --help` lists the options.
#include <cstdlib>
#include <iostream>

#include "tools/fxview/Viewer.h"
#include "tools/fxview/ViewOptions.h"

#ifndef ZI_DEFAULT_PLUGIN
#define ZI_DEFAULT_PLUGIN "ZizEdovov.so"
#endif

int main(int argc, char** argv) {
    fxview::ViewOptions options;
    std::string error;
    switch (fxview::parseCommandLine(argc, argv, &options, &error)) {
        case fxview::ParseResult::Help:
            std::cout << fxview::usageText();
            return 0;
        case fxview::ParseResult::Error:
            std::cerr << "fxview: error: " << error << "\n";
            return static_cast<int>(fxview::ExitCode::BadInput);
        case fxview::ParseResult::Run:
            break;
    }
    if (options.pluginPath.empty()) options.pluginPath = ZI_DEFAULT_PLUGIN;
    // The plug-in's frame clock follows the host times we send only with this variable present before its
    // first frame; a paused picture then stays still and a script is repeatable.
    setenv("FX_DEMO_CLOCK", "1", 1);
    fxview::Viewer viewer(options, std::cerr);
    return static_cast<int>(viewer.run());
}
