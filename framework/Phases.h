// The phases of an annotated effect: each integrates one speed parameter over the frame clock in double and
// wraps to a whole period, so a turned speed knob changes how fast the phase runs, never where it is.
#pragma once

#include <vector>

namespace framework {

class Phases {
public:
    // `speedParam` is the parameter's index; `handle` the uniform's hook handle.
    void add(int handle, int speedParam, double period);
    // One frame of `dt` seconds with the parameters' current values; a value that is not finite stops the phase.
    void advance(double dt, const float* values, int valueCount);

    int count() const { return static_cast<int>(phases_.size()); }
    int handle(int i) const { return phases_[i].handle; }
    double value(int i) const { return phases_[i].value; }

private:
    struct Phase {
        int handle;
        int speedParam;
        double period;
        double value;
    };
    std::vector<Phase> phases_;
};

}  // namespace framework
