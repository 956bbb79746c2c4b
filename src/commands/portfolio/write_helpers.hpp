#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json/write.hpp"

namespace quindarex::portfolio {

// An absent value is written as null; a float that is not finite too.
inline void write_opt(json::Writer& w, const std::optional<double>& v) {
    if (v) {
        w.floating(*v);
    } else {
        w.null();
    }
}

inline void write_opt(json::Writer& w, const std::optional<std::string>& v) {
    if (v) {
        w.string(*v);
    } else {
        w.null();
    }
}

inline void write_strings(json::Writer& w, const std::vector<std::string>& list) {
    w.begin_array();
    for (const auto& s : list) w.string(s);
    w.end_array();
}

}  // namespace quindarex::portfolio
