// One fxrender run: load the plug-in, check the settings against it, make a GL context, drive one instance
// frame by frame at fixed host times as a VJ host does, and write what it draws.
#pragma once

#include <ostream>
#include <string>

#include "tools/fxrender/CommandLine.h"

namespace fxrender {

enum class JobResult { Done = 0, Failed = 1, BadInput = 2 };

// Messages for the user go to `log` (errors are prefixed "fxrender: error: "); the frame clock must
// already follow host times (FX_DEMO_CLOCK set before the plug-in's first frame).
JobResult runJob(const RenderOptions& options, std::ostream& log);

// Ctrl-C or a termination request ends a run after the frame in hand, removing an unfinished video file.
void stopOnInterrupt();

}  // namespace fxrender
