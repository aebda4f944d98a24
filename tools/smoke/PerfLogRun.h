// The performance log of a plug-in binary in a real process: a perf_on marker in Documents/ZevER of a
// profile folder with non-ASCII characters in its name (USERPROFILE on Windows, HOME on Linux), one
// instance rendering for a little over five seconds, then the lines of perf.log checked.
#pragma once

#include <ostream>
#include <string>

namespace smoke {

// `base` is a folder the run may empty and fill. Prints what it checks to `log`; true when a well-formed
// line arrived in the marker's folder.
bool runPerfLog(const std::string& pluginPath, const std::string& base, std::ostream& log);

}  // namespace smoke
