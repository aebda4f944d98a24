// The plug-in's parameters as controls, built from what the plug-in itself reports: a slider for a range,
// a combo box for options, a check box for a switch. Changes are handed back to be sent with code 8 as the
// user drags.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/toolkit/ParamBinding.h"

namespace fxview {

class ParamPanel {
public:
    using Change = std::pair<uint32_t, float>;  // parameter index, new value

    void setParams(std::vector<toolkit::ParamInfo> params);
    const std::vector<toolkit::ParamInfo>& params() const { return params_; }
    const std::vector<float>& values() const { return values_; }

    // The controls, drawn in the current ImGui window; what the user changed this frame is added to `changes`.
    void draw(std::vector<Change>* changes);
    // A value set from elsewhere (command line, script), kept so the control shows it.
    void set(uint32_t index, float value);
    // Every parameter back to its default, all added to `changes`.
    void reset(std::vector<Change>* changes);

private:
    std::vector<toolkit::ParamInfo> params_;
    std::vector<float> values_;
    std::vector<std::string> labels_;  // names as shown: underscores as spaces
};

}  // namespace fxview
