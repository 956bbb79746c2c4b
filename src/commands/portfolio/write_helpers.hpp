/*
 * Writes a list of strings to the caller's JSON writer as one array; an empty list gives an empty
 * array.
 */
#pragma once

#include <string>
#include <vector>

#include "core/json/write.hpp"

namespace quindarex::portfolio {

inline void write_strings(json::Writer& w, const std::vector<std::string>& list) {
    w.begin_array();
    for (const auto& s : list) w.string(s);
    w.end_array();
}

}  // namespace quindarex::portfolio
