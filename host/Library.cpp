/*
 * Moves transfer the handle and null the source, so exactly one Library closes each handle and a
 * moved-from destructor does nothing.
 */
#include "host/Library.h"

#include <utility>

namespace host {

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

}  // namespace host
