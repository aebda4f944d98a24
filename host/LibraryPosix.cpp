#include "host/Library.h"

#include <dlfcn.h>


namespace host {

bool Library::open(const std::string& path) {
    close();
    error_.clear();
    path_ = path;
    // Local: two plug-in binaries loaded side by side must not resolve into each other.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : ("cannot load " + path);
        return false;
    }
    return true;
}

void Library::close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* Library::symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    dlerror();
    return dlsym(handle_, name);
}

}  // namespace host
