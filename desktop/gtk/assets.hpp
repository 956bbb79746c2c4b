#pragma once

#include <string>

namespace quindarex::desktop::gtk {

// The script that gives the page its bridge; injected before any of the page's own scripts.
std::string bridge_script();

}  // namespace quindarex::desktop::gtk
