// ZizLive, a plug-in for fxview's live editing and nothing else (never shipped, not among the effects the
// checks walk): its effect is the one-file effect whose path the environment variable ZI_LIVE_EFFECT names,
// read when an instance is made. fxview checks a saved file before it loads a fresh copy of this binary.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/ZIRora.h"
#include "plugin/RegisterEffect.h"

namespace live {

namespace {

// What runs when the file cannot be read: the input, unchanged.
const char* const kFallback = "//@ inertia off\nvoid main()\n{\n    fragColor = safePM(srcPM(i_uv / maxUV));\n}\n";

std::string liveText(const char* path) {
    if (!path) return kFallback;
    std::ifstream in(path, std::ios::binary);
    if (!in) return kFallback;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

class LiveEffect : public framework::ZIRora {
public:
    LiveEffect() {
        const char* path = std::getenv("ZI_LIVE_EFFECT");
        setupAnnotated(liveText(path), path ? path : "");
    }
};

}  // namespace live

ZI_REGISTER_EFFECT(live::LiveEffect, "ZLIV", "Zi Live Effect", 1, 0);
