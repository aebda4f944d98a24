// The GL state contract of plug-in calls, checked by the host: the state a host relies on is captured before
// a call and compared after it. On in debug builds and with --check-gl-state; a difference is reported once
// per kind of call with what changed.
#pragma once

#include <ostream>
#include <string>

#include "host/GLState.h"

namespace toolkit {

class StateCheck {
public:
    StateCheck(bool enabled, std::ostream& log, const char* tool) : enabled_(enabled), log_(log), tool_(tool) {}

    void before() {
        if (enabled_) state_ = host::GLState::capture();
    }
    // False when the plug-in left the state changed (reported the first time for `call`).
    bool after(const char* call);
    bool clean() const { return clean_; }

private:
    bool enabled_;
    std::ostream& log_;
    const char* tool_;
    host::GLState state_;
    bool clean_ = true;
    std::string reported_;
};

#ifdef NDEBUG
constexpr bool kCheckStateByDefault = false;
#else
constexpr bool kCheckStateByDefault = true;
#endif

}  // namespace toolkit
