// The parameter reference (docs/parameters.md) as the built plug-in describes itself.
#pragma once

#include <string>
#include <vector>

#include "host/PluginHost.h"
#include "host/toolkit/ParamBinding.h"

namespace fxparams {

// "major.minor" from the plug-in's extended information record (code 13); empty when it gives none.
std::string pluginVersion(const host::PluginLibrary& lib);

// The Markdown page: a table of every parameter (index, name, kind, default, range or labels, meaning).
// False with `error` when a parameter has no meaning in the table, or the table names one the plug-in
// does not have.
bool writeReference(const host::PluginLibrary& lib, const std::vector<toolkit::ParamInfo>& params,
                    std::string* page, std::string* error);

}  // namespace fxparams
