// fxbench times passes and frames with the tools' one GPU timer (host/toolkit/GpuTimer.h).
#pragma once

#include "host/toolkit/GpuTimer.h"

namespace fxbench {

using toolkit::GpuTimer;

}  // namespace fxbench
