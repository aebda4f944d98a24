// Where fxbench cannot stand between a plug-in and GL (Windows): no counts, no per-draw times.
#include "tools/fxbench/GLCallLayer.h"

namespace fxbench::gllayer {

bool available() { return false; }
void install() {}
void startCounting() {}
GLCallCounts stopCounting() { return GLCallCounts(); }
void startDrawTiming() {}
std::vector<DrawTime> stopDrawTiming() { return {}; }
void release() {}

}  // namespace fxbench::gllayer
