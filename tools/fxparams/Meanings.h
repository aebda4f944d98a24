// One line of meaning for each parameter, keyed by the name the plug-in reports. The plug-in's own
// information carries names, kinds, ranges, defaults and labels but no description: this table adds it.
#pragma once

#include <string>
#include <vector>

namespace fxparams {

struct Meaning {
    const char* name;
    const char* text;
};

// Every parameter of Viz Dadiri (effect and framework), in no particular order.
const std::vector<Meaning>& meanings();

// The meaning of `name`, or null when the table has none.
const char* meaningOf(const std::string& name);

}  // namespace fxparams
