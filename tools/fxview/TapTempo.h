// The tempo from taps on a button: the mean of the last intervals between taps. A pause of more than two
// seconds starts a new count; the first tap of a count marks where the bar begins.
#pragma once

#include <cstdint>
#include <deque>

namespace fxview {

class TapTempo {
public:
    // A tap at `seconds` (any steady clock). True when it gave a new tempo (from the second tap on).
    bool tap(double seconds);
    double bpm() const { return bpm_; }
    // Where the bar began: the time of the first tap of the current count.
    double barOrigin() const { return origin_; }

private:
    std::deque<double> taps_;
    double bpm_ = 0.0;
    double origin_ = 0.0;
};

}  // namespace fxview
