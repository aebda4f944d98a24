/*
 * Compares the state before() captured with the current GL state, and clears clean_ on any
 * difference.
 */
#include "host/toolkit/StateCheck.h"

namespace toolkit {

bool StateCheck::after(const char* call) {
    if (!enabled_) return true;
    const std::string difference = state_.difference(host::GLState::capture());
    if (difference.empty()) return true;
    clean_ = false;
    // Names are stored as |name| so that one name cannot match inside another.
    if (reported_.find(std::string("|") + call + "|") == std::string::npos) {
        reported_ += std::string("|") + call + "|";
        log_ << tool_ << ": warning: the plug-in changed the host's GL state in " << call << ":\n" << difference;
    }
    return false;
}

}  // namespace toolkit
