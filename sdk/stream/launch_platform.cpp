/*
 * Classifies a mint by its last four characters alone; the length check keeps the suffix's start
 * from wrapping below zero.
 */
#include "sdk/stream/launch_platform.hpp"

namespace quindarex_sdk::stream {

std::optional<std::string> derive_launch_platform(std::string_view mint) {
    if (mint.size() < 4) return std::nullopt;
    std::string_view tail = mint.substr(mint.size() - 4);
    if (tail == "bonk") return "bonk_fun";
    if (tail == "BAGS") return "bags_fm";
    return std::nullopt;
}

}  // namespace quindarex_sdk::stream
