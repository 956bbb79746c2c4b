/*
 * Loads a library with dlopen and reports failures as error text; callers resolve their names
 * first, then ask complete() once.
 */
#include "core/system/shared_library.hpp"

#include <dlfcn.h>

namespace quindarex {

Result<SharedLibrary> SharedLibrary::open(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears its message when read, so it is called once.
        const char* why = dlerror();
        return err(std::string("cannot load ") + soname + ": " + (why ? why : "unknown error"));
    }
    return SharedLibrary(handle, soname);
}

void* SharedLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

Result<void> SharedLibrary::complete() const {
    if (!missing_.empty()) return err(soname_ + " has no " + missing_);
    return ok();
}

}  // namespace quindarex
