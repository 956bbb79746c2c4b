#include "lib/startup.hpp"

namespace quindarex {

Result<void> build_app_menu(PlatformServices&) { return ok(); }
Result<void> build_tray(PlatformServices&) { return ok(); }

}  // namespace quindarex
