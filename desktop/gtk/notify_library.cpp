#include "desktop/gtk/notify_library.hpp"

#include <dlfcn.h>

#include <string>

namespace quindarex::desktop::gtk {

namespace {

// The soname of the library the build was compiled against.
constexpr const char* kSoname = "libnotify.so.4";

template <class F>
void resolve(void* handle, const char* name, F& into, std::string& missing) {
    into = reinterpret_cast<F>(dlsym(handle, name));
    if (!into && missing.empty()) missing = name;
}

Result<NotifyLibrary> open_library() {
    // Never closed: its types stay registered with GObject for the rest of the process.
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return err(std::string("cannot load ") + kSoname + ": " + (why ? why : "unknown error"));
    }
    NotifyLibrary lib;
    std::string missing;
    resolve(handle, "notify_init", lib.init, missing);
    resolve(handle, "notify_uninit", lib.uninit, missing);
    resolve(handle, "notify_get_server_caps", lib.get_server_caps, missing);
    resolve(handle, "notify_notification_new", lib.notification_new, missing);
    resolve(handle, "notify_notification_set_hint", lib.notification_set_hint, missing);
    resolve(handle, "notify_notification_show", lib.notification_show, missing);
    if (!missing.empty()) return err(std::string(kSoname) + " has no " + missing);
    return lib;
}

}  // namespace

Result<const NotifyLibrary*> notify_library() {
    // Opened by the first caller; the value never changes after.
    static const Result<NotifyLibrary> loaded = open_library();
    if (!loaded.ok()) return err(loaded.error());
    return &*loaded;
}

}  // namespace quindarex::desktop::gtk
