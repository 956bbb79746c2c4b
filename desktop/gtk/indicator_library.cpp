/*
 * Opens the indicator library by its soname and fills a table of function pointers, which
 * indicator_library passes out through opened_once.
 */
#include "desktop/gtk/indicator_library.hpp"

#include "core/system/shared_library.hpp"

namespace quindarex::desktop::gtk {

namespace {

// The soname of the library the build was compiled against.
constexpr const char* kSoname = "libayatana-appindicator3.so.1";

Result<IndicatorLibrary> open_library() {
    QX_TRY(SharedLibrary so, SharedLibrary::open(kSoname));
    IndicatorLibrary lib;
    so.resolve("app_indicator_new_with_path", lib.new_with_path);
    so.resolve("app_indicator_set_menu", lib.set_menu);
    so.resolve("app_indicator_set_status", lib.set_status);
    // Checked after the lookups, so an error here is returned instead of the table.
    QX_TRY_VOID(so.complete());
    return lib;
}

}  // namespace

Result<const IndicatorLibrary*> indicator_library() { return opened_once<IndicatorLibrary, open_library>(); }

}  // namespace quindarex::desktop::gtk
