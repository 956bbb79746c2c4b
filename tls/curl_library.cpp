#include "tls/curl_library.hpp"

#include <dlfcn.h>

#include <string>

namespace quindarex::tls {

namespace {

// The soname of the library the build was compiled against (libcurl's ABI 4).
constexpr const char* kSoname = "libcurl.so.4";

template <class F>
bool resolve(void* handle, const char* name, F& into, std::string& missing) {
    into = reinterpret_cast<F>(dlsym(handle, name));
    if (!into && missing.empty()) missing = name;
    return into != nullptr;
}

Result<CurlLibrary> open_library() {
    // Never closed: the entry points serve the whole process, up to its exit.
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return err(std::string("cannot load ") + kSoname + ": " + (why ? why : "unknown error"));
    }
    CurlLibrary c;
    std::string missing;
    resolve(handle, "curl_global_init", c.global_init, missing);
    resolve(handle, "curl_easy_init", c.easy_init, missing);
    resolve(handle, "curl_easy_setopt", c.easy_setopt, missing);
    resolve(handle, "curl_easy_getinfo", c.easy_getinfo, missing);
    resolve(handle, "curl_easy_cleanup", c.easy_cleanup, missing);
    resolve(handle, "curl_easy_strerror", c.easy_strerror, missing);
    resolve(handle, "curl_multi_init", c.multi_init, missing);
    resolve(handle, "curl_multi_setopt", c.multi_setopt, missing);
    resolve(handle, "curl_multi_add_handle", c.multi_add_handle, missing);
    resolve(handle, "curl_multi_remove_handle", c.multi_remove_handle, missing);
    resolve(handle, "curl_multi_perform", c.multi_perform, missing);
    resolve(handle, "curl_multi_info_read", c.multi_info_read, missing);
    resolve(handle, "curl_multi_poll", c.multi_poll, missing);
    resolve(handle, "curl_multi_wakeup", c.multi_wakeup, missing);
    resolve(handle, "curl_multi_cleanup", c.multi_cleanup, missing);
    resolve(handle, "curl_slist_append", c.slist_append, missing);
    resolve(handle, "curl_slist_free_all", c.slist_free_all, missing);
    resolve(handle, "curl_url", c.url, missing);
    resolve(handle, "curl_url_cleanup", c.url_cleanup, missing);
    resolve(handle, "curl_url_set", c.url_set, missing);
    resolve(handle, "curl_url_get", c.url_get, missing);
    resolve(handle, "curl_url_strerror", c.url_strerror, missing);
    resolve(handle, "curl_free", c.free, missing);
    if (!missing.empty()) return err(std::string(kSoname) + " has no " + missing);
    (void)c.global_init(CURL_GLOBAL_DEFAULT);
    return c;
}

}  // namespace

Result<const CurlLibrary*> curl_library() {
    // Opened by the first caller; the value never changes after.
    static const Result<CurlLibrary> loaded = open_library();
    if (!loaded.ok()) return err(loaded.error());
    return &*loaded;
}

}  // namespace quindarex::tls
