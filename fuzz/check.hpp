#pragma once

// What every fuzz target uses to report a broken property: the property's name and the text that shows it,
// then an abort, so that libFuzzer keeps the input as the reproducer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace quindarex::fuzz {

[[noreturn]] inline void finding(std::string_view what, std::string_view shown = {}) {
    std::fprintf(stderr, "FINDING: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!shown.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(shown.size()), shown.data());
    std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view shown = {}) {
    if (!holds) finding(what, shown);
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace quindarex::fuzz
