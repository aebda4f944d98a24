// The shipped effect with a GPU timer around its effect pass's draw, through the framework's draw hooks.
// Elapsed-time queries do not nest: switch it off while timing a whole frame.
#pragma once

#include "effects/dadiri/Dadiri.h"
#include "tools/fxbench/GpuTimer.h"

namespace fxbench {

class TimedDadiri : public dadiri::Dadiri {
public:
    explicit TimedDadiri(const GpuTimer& timer) : timer_(timer) {}
    void timePass(bool on) { timing_ = on; }
    bool set(const char* name, float value) {
        const int i = findParamIndex(name);
        return i >= 0 && setParamValue(static_cast<uint32_t>(i), value);
    }

protected:
    void beforeDraw() override {
        if (timing_) timer_.begin();
    }
    void afterDraw() override {
        if (timing_) timer_.end();
    }

private:
    const GpuTimer& timer_;
    bool timing_ = true;
};

}  // namespace fxbench
