// "Name=Value" settings from the command line turned into parameter indices and values, by asking the
// loaded plug-in (no instance, no GL needed). Option parameters take a label or an index.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/PluginHost.h"

namespace toolkit {

struct ParamSetting {
    uint32_t index = 0;
    std::string name;  // as the plug-in spells it
    float value = 0.0f;
};

struct ParamInfo {
    uint32_t index = 0;
    std::string name;
    uint32_t type = 0;  // FFGL parameter type: 10 range, 11 option
    float defaultValue = 0.0f;
    float minimum = 0.0f, maximum = 1.0f;  // range parameters
    std::vector<std::string> labels;       // option parameters, element n has value n
};

// Everything the plug-in says about its parameters; false with `error` when it answers nothing sensible.
bool describeParams(const host::PluginLibrary& lib, std::vector<ParamInfo>* params, std::string* error);

// Names match exactly, or ignoring case with spaces for underscores ("motion mode" is Motion_Mode); labels
// match exactly or ignoring case. A range value outside the advertised range is kept (hosts may send
// one) and reported in `warnings`.
bool bindSettings(const std::vector<ParamInfo>& params, const std::vector<std::string>& settings,
                  std::vector<ParamSetting>* out, std::vector<std::string>* warnings, std::string* error);

// The parameter table as text: index, name, kind, default, range or labels.
void printParams(const std::vector<ParamInfo>& params, std::ostream& out);

}  // namespace toolkit
