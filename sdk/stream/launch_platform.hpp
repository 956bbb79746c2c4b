#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quindarex_sdk::stream {

// "bonk_fun" for a mint ending in "bonk", "bags_fm" for one ending in "BAGS" (exact case), else none.
std::optional<std::string> derive_launch_platform(std::string_view mint);

}  // namespace quindarex_sdk::stream
