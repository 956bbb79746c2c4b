/*
 * Opens libcurl at run time and fills a table with the addresses of its functions. open_library()
 * looks up the names, checks that they were found and only then runs curl's global set-up, which
 * has to precede the other calls. curl_library() goes through opened_once, so callers share one
 * table by pointer.
 */
#include "tls/curl_library.hpp"

#include <string>

#include "core/system/shared_library.hpp"

namespace quindarex::tls {

namespace {

// The soname of the library the build was compiled against (libcurl's ABI 4).
constexpr const char* kSoname = "libcurl.so.4";

Result<CurlLibrary> open_library() {
    QX_TRY(SharedLibrary lib, SharedLibrary::open(kSoname));
    CurlLibrary c;
    // Each string must name the same function as the field beside it: the field's type comes from
    // curl's header, and a symbol looked up by name carries no type to check against.
    lib.resolve("curl_global_init", c.global_init);
    lib.resolve("curl_easy_init", c.easy_init);
    lib.resolve("curl_easy_setopt", c.easy_setopt);
    lib.resolve("curl_easy_getinfo", c.easy_getinfo);
    lib.resolve("curl_easy_cleanup", c.easy_cleanup);
    lib.resolve("curl_easy_reset", c.easy_reset);
    lib.resolve("curl_easy_strerror", c.easy_strerror);
    lib.resolve("curl_multi_init", c.multi_init);
    lib.resolve("curl_multi_setopt", c.multi_setopt);
    lib.resolve("curl_multi_add_handle", c.multi_add_handle);
    lib.resolve("curl_multi_remove_handle", c.multi_remove_handle);
    lib.resolve("curl_multi_perform", c.multi_perform);
    lib.resolve("curl_multi_info_read", c.multi_info_read);
    lib.resolve("curl_multi_poll", c.multi_poll);
    lib.resolve("curl_multi_wakeup", c.multi_wakeup);
    lib.resolve("curl_multi_cleanup", c.multi_cleanup);
    lib.resolve("curl_slist_append", c.slist_append);
    lib.resolve("curl_slist_free_all", c.slist_free_all);
    lib.resolve("curl_url", c.url);
    lib.resolve("curl_url_cleanup", c.url_cleanup);
    lib.resolve("curl_url_set", c.url_set);
    lib.resolve("curl_url_get", c.url_get);
    lib.resolve("curl_url_strerror", c.url_strerror);
    lib.resolve("curl_free", c.free);
    // The lookups above are not checked one by one; a missing entry point becomes an error here,
    // so this stays after the last resolve and before the first call through the table.
    QX_TRY_VOID(lib.complete());
    (void)c.global_init(CURL_GLOBAL_DEFAULT);
    return c;
}

}  // namespace

Result<const CurlLibrary*> curl_library() { return opened_once<CurlLibrary, open_library>(); }

}  // namespace quindarex::tls
