#include "tools/fxparams/Reference.h"

#include <cmath>
#include <set>
#include <sstream>

#include "tools/fxparams/Meanings.h"

namespace fxparams {

namespace {

std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A table cell: a '|' would end it.
std::string cell(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string fixedText(const char* chars, size_t size) {
    std::string s(chars, size);
    const size_t end = s.find('\0');
    if (end != std::string::npos) s.resize(end);
    return s;
}

std::string kindName(uint32_t type) {
    switch (type) {
    case kit::kParamTypeStandard: return "range";
    case kit::kParamTypeOption: return "option";
    case kit::kParamTypeBoolean: return "on/off";
    case kit::kParamTypeEvent: return "event";
    case kit::kParamTypeInteger: return "integer";
    case kit::kParamTypeFile: return "file";
    case kit::kParamTypeText: return "text";
    default: return "type " + std::to_string(type);
    }
}

}  // namespace

std::string pluginVersion(const host::PluginLibrary& lib) {
    const kit::PluginExtendedInfoStruct* ext = lib.extendedInfo();
    if (!ext) return "";
    return std::to_string(ext->PluginMajorVersion) + "." + std::to_string(ext->PluginMinorVersion);
}

bool writeReference(const host::PluginLibrary& lib, const std::vector<toolkit::ParamInfo>& params,
                    std::string* page, std::string* error) {
    std::set<std::string> names;
    for (const toolkit::ParamInfo& p : params) {
        names.insert(p.name);
        if (!meaningOf(p.name)) {
            *error = "parameter " + std::to_string(p.index) + " '" + p.name +
                     "' has no meaning in tools/fxparams/Meanings.cpp: add one line for it";
            return false;
        }
    }
    for (const Meaning& m : meanings()) {
        if (!names.count(m.name)) {
            *error = std::string("tools/fxparams/Meanings.cpp describes '") + m.name +
                     "', which the plug-in does not have: rename or remove it";
            return false;
        }
    }

    std::string effect = "the plug-in";
    if (const kit::PluginInfoStruct* info = lib.info()) {
        effect = "**" + fixedText(info->PluginName, sizeof info->PluginName) + "** (identifier `" +
                 fixedText(info->PluginUniqueID, sizeof info->PluginUniqueID) + "`)";
    }

    std::ostringstream out;
    out << "# Parameters\n\n"
        << "<!-- Generated from the built plug-in by tools/fxparams (`build/fxparams --out docs/parameters.md`).\n"
        << "     Do not edit by hand: the test ParameterReference fails when this page and the plug-in disagree;\n"
        << "     the meanings live in tools/fxparams/Meanings.cpp. -->\n\n"
        << "The plug-in " << effect << " lists " << params.size()
        << " parameters to its host, in this order: the effect's own, then those of the ZIRora framework. "
        << "Range parameters are used as the host sends them (the range is what the host's slider covers); "
        << "option parameters take the index of the chosen label. Hosts show the names with spaces for "
        << "underscores (\"Motion Mode\").\n\n"
        << "| # | name | kind | default | range or labels | what it does |\n"
        << "|---|---|---|---|---|---|\n";
    for (const toolkit::ParamInfo& p : params) {
        std::string def = number(p.defaultValue);
        std::string values = "";
        if (p.type == kit::kParamTypeOption) {
            const long d = std::lround(p.defaultValue);
            if (d >= 0 && static_cast<size_t>(d) < p.labels.size()) def = p.labels[static_cast<size_t>(d)];
            for (size_t e = 0; e < p.labels.size(); ++e) values += (e ? ", " : "") + p.labels[e];
        } else if (p.type == kit::kParamTypeStandard) {
            values = number(p.minimum) + " – " + number(p.maximum);
        }
        out << "| " << p.index << " | " << cell(p.name) << " | " << kindName(p.type) << " | " << cell(def) << " | "
            << cell(values) << " | " << cell(meaningOf(p.name)) << " |\n";
    }
    *page = out.str();
    return true;
}

}  // namespace fxparams
