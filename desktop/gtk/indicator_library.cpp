#include "desktop/gtk/indicator_library.hpp"

#include <dlfcn.h>

#include <string>

namespace quindarex::desktop::gtk {

namespace {

// The soname of the library the build was compiled against.
constexpr const char* kSoname = "libayatana-appindicator3.so.1";

template <class F>
void resolve(void* handle, const char* name, F& into, std::string& missing) {
    into = reinterpret_cast<F>(dlsym(handle, name));
    if (!into && missing.empty()) missing = name;
}

Result<IndicatorLibrary> open_library() {
    // Never closed: its types stay registered with GObject for the rest of the process.
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return err(std::string("cannot load ") + kSoname + ": " + (why ? why : "unknown error"));
    }
    IndicatorLibrary lib;
    std::string missing;
    resolve(handle, "app_indicator_new_with_path", lib.new_with_path, missing);
    resolve(handle, "app_indicator_set_menu", lib.set_menu, missing);
    resolve(handle, "app_indicator_set_status", lib.set_status, missing);
    if (!missing.empty()) return err(std::string(kSoname) + " has no " + missing);
    return lib;
}

}  // namespace

Result<const IndicatorLibrary*> indicator_library() {
    // Opened by the first caller; the value never changes after.
    static const Result<IndicatorLibrary> loaded = open_library();
    if (!loaded.ok()) return err(loaded.error());
    return &*loaded;
}

}  // namespace quindarex::desktop::gtk
