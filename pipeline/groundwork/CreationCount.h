// How many GL objects the pipeline's own wrappers have created in this process: render targets and pass
// programs. Tests and benchmarks compare it across frames: a steady frame creates nothing.
#pragma once

#include <cstdint>

namespace pipeline {

uint64_t glCreations();
void countGLCreation();

}  // namespace pipeline
