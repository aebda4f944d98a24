#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

namespace {
uint64_t creations = 0;  // render thread only, like every other process-wide record of the pipeline
}  // namespace

uint64_t glCreations() { return creations; }

void countGLCreation() { ++creations; }

}  // namespace pipeline
