/*
 * Asks the loaded plug-in for each parameter's name, type, default, range and labels, then places
 * command-line settings against that list. bindSettings and printParams use only the ParamInfo
 * list that describeParams fills, so it runs first. bindSettings stops at the first setting it
 * cannot place, leaving `out` with the settings bound so far.
 */
#include "host/toolkit/ParamBinding.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace toolkit {

namespace {

constexpr uint32_t kRange = kit::kParamTypeStandard;
constexpr uint32_t kOption = kit::kParamTypeOption;
// Caps on counts the plug-in reports: a larger parameter count fails, and a larger label count is
// cut to the cap.
constexpr uint32_t kMaxParams = 4096;
constexpr uint32_t kMaxLabels = 4096;

std::string folded(const std::string& s) {
    std::string f;
    // Both 'Motion Mode' and 'motion_mode' fold to 'motion_mode'.
    for (const char c : s) f += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool parseFloat(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // The whole text must be a number, so '0.5x' fails, as do values too large for a float, 'inf'
    // and 'nan'.
    const float v = std::strtof(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

std::string quotedList(const std::vector<std::string>& items) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) s += (i ? ", '" : "'") + items[i] + "'";
    return s;
}

std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The exact label first, then one that differs only in letter case or spaces for underscores; -1 if none.
int labelIndex(const std::vector<std::string>& labels, const std::string& text) {
    for (size_t e = 0; e < labels.size(); ++e) {
        if (labels[e] == text) return static_cast<int>(e);
    }
    for (size_t e = 0; e < labels.size(); ++e) {
        if (folded(labels[e]) == folded(text)) return static_cast<int>(e);
    }
    return -1;
}

}  // namespace

bool describeParams(const host::PluginLibrary& lib, std::vector<ParamInfo>* params, std::string* error) {
    params->clear();
    const std::optional<uint32_t> count = lib.paramCount();
    // A count above kMaxParams gets the same message as no answer at all.
    if (!count || *count > kMaxParams) {
        *error = "the plug-in does not say how many parameters it has";
        return false;
    }
    for (uint32_t i = 0; i < *count; ++i) {
        ParamInfo p;
        p.index = i;
        const auto name = lib.paramName(i);
        const auto type = lib.paramType(i);
        if (!name || !type) {
            *error = "the plug-in does not describe parameter " + std::to_string(i);
            return false;
        }
        p.name = *name;
        p.type = *type;
        // A missing default becomes 0, and a range parameter with no range answer keeps
        // ParamInfo's 0 to 1.
        p.defaultValue = lib.paramDefault(i).value_or(0.0f);
        if (p.type == kRange) {
            if (const auto r = lib.paramRange(i)) {
                p.minimum = r->first;
                p.maximum = r->second;
            }
        } else if (p.type == kOption) {
            const uint32_t n = std::min(lib.elementCount(i).value_or(0), kMaxLabels);
            // A label the plug-in does not give is replaced by its number, so element 2 becomes
            // '2'.
            for (uint32_t e = 0; e < n; ++e) p.labels.push_back(lib.elementName(i, e).value_or(std::to_string(e)));
        }
        params->push_back(std::move(p));
    }
    return true;
}

bool bindSettings(const std::vector<ParamInfo>& params, const std::vector<std::string>& settings,
                  std::vector<ParamSetting>* out, std::vector<std::string>* warnings, std::string* error) {
    out->clear();
    for (const std::string& setting : settings) {
        const size_t eq = setting.find('=');
        // Text before the first '=' is the name and the rest is the value; with no '=' the value
        // is empty.
        const std::string name = trimmed(setting.substr(0, eq));
        const std::string text = eq == std::string::npos ? "" : trimmed(setting.substr(eq + 1));
        const ParamInfo* found = nullptr;
        for (const ParamInfo& p : params) {
            // If two parameters share a name exactly, the last one wins. The folded pass runs only
            // when no exact match was found, and it keeps the first.
            if (p.name == name) found = &p;
        }
        for (const ParamInfo& p : params) {
            if (!found && folded(p.name) == folded(name)) found = &p;
        }
        if (!found) {
            std::vector<std::string> names;
            for (const ParamInfo& p : params) names.push_back(p.name);
            *error = "unknown parameter '" + name + "'; the plug-in has " + quotedList(names);
            return false;
        }
        ParamSetting s;
        s.index = found->index;
        s.name = found->name;
        float v = 0.0f;
        if (found->type == kOption) {
            int label = labelIndex(found->labels, text);
            // An index works too, but only one that names an option.
            float n = 0.0f;
            // A number is tried only when no label matched, so a label spelled '1' outranks index
            // 1. With 3 labels, '2' is accepted, but '2.5' and '3' are not.
            if (label < 0 && parseFloat(text, &n) && n >= 0.0f && n < static_cast<float>(found->labels.size()) &&
                n == std::floor(n)) {
                label = static_cast<int>(n);
            }
            const bool matched = label >= 0;
            v = static_cast<float>(label);
            if (!matched) {
                *error = "no option '" + text + "' for " + found->name;
                // The list and the index range are added only when there are labels, since size()
                // - 1 would wrap around for none.
                if (!found->labels.empty()) {
                    *error += "; its options are " + quotedList(found->labels) + " (or their numbers 0 to " +
                              std::to_string(found->labels.size() - 1) + ")";
                }
                return false;
            }
        } else {
            if (!parseFloat(text, &v)) {
                *error = "bad value '" + text + "' for " + found->name + ": expected a number from " +
                         number(found->minimum) + " to " + number(found->maximum);
                return false;
            }
            // Only range parameters are checked against their bounds; other non-option types take
            // any finite number.
            if (found->type == kRange && (v < found->minimum || v > found->maximum)) {
                warnings->push_back(found->name + " = " + number(v) + " is outside its range " + number(found->minimum) +
                                    " to " + number(found->maximum) + "; sent as given");
            }
        }
        s.value = v;
        out->push_back(s);
    }
    return true;
}

void printParams(const std::vector<ParamInfo>& params, std::ostream& out) {
    for (const ParamInfo& p : params) {
        out << std::setw(3) << p.index << "  " << std::left << std::setw(14) << p.name << std::right;
        if (p.type == kOption) {
            // The default is rounded to a label index; a default with no such label (5 with three
            // labels) prints as a number.
            const size_t d = static_cast<size_t>(std::lround(p.defaultValue));
            out << "option  default '" << (d < p.labels.size() ? p.labels[d] : number(p.defaultValue)) << "'  labels "
                << quotedList(p.labels);
        } else if (p.type == kRange) {
            out << "range   default " << number(p.defaultValue) << "  range " << number(p.minimum) << " to "
                << number(p.maximum);
        } else {
            out << "type " << p.type << "  default " << number(p.defaultValue);
        }
        out << "\n";
    }
}

}  // namespace toolkit
