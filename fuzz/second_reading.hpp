#pragma once

// A second reading of a text a reader took: nlohmann's parse of the same bytes, and checks that every value
// the reader produced is the one that reading holds. A reader that reads a number wrong the same way every
// time survives a round trip; it does not survive this. Each check names the member's path in the finding,
// a text built only for a finding: the checks run on every member of every input.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "fuzz/check.hpp"

namespace quindarex::fuzz {

using Json = nlohmann::json;

// nlohmann's reading of a text the reader took as JSON; that it has none is itself a finding.
inline Json second_reading(std::string_view text) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    check(!j.is_discarded(), "the reader took a text that is no JSON to a second reader", text);
    return j;
}

// The member `name` of an object, or none when it is absent (a name given twice keeps its last value there;
// the readers under test refuse a known name given twice, so that never decides a comparison).
inline const Json* member_of(const Json& object, std::string_view name) {
    auto it = object.find(std::string(name));
    return it == object.end() ? nullptr : &*it;
}

inline std::string shown(const std::string& path, const Json& j, const std::string& got) {
    return path + ": read " + got + ", the text holds " + j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// An integer member: the text must hold an integer (no fraction, no exponent) in the member's range, and the
// reader must have that integer.
template <class I>
void same_integer(const std::string& path, I got, const Json& j) {
    static_assert(std::is_integral_v<I> && !std::is_same_v<I, bool>);
    bool holds = false;
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        holds = u <= static_cast<std::uint64_t>(std::numeric_limits<I>::max()) &&
                static_cast<std::uint64_t>(got) == u && (std::is_unsigned_v<I> || got >= 0);
    } else if (j.is_number_integer()) {
        // nlohmann keeps "-0" as a signed zero; an unsigned member takes it as 0.
        auto s = j.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<I>) {
            holds = s == 0 && got == 0;
        } else {
            holds = s >= static_cast<std::int64_t>(std::numeric_limits<I>::min()) &&
                    s <= static_cast<std::int64_t>(std::numeric_limits<I>::max()) &&
                    static_cast<std::int64_t>(got) == s;
        }
    }
    if (!holds) finding("an integer read differently", shown(path, j, std::to_string(got)));
}

// A floating-point member: any JSON number, read to the same double.
inline void same_double(const std::string& path, double got, const Json& j) {
    if (!(j.is_number() && j.get<double>() == got))
        finding("a number read differently", shown(path, j, Json(got).dump()));
}

inline void same_string(const std::string& path, const std::string& got, const Json& j) {
    if (!(j.is_string() && j.get_ref<const std::string&>() == got)) {
        finding("a string read differently",
                shown(path, j, Json(got).dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
}

inline void same_bool(const std::string& path, bool got, const Json& j) {
    if (!(j.is_boolean() && j.get<bool>() == got))
        finding("a boolean read differently", shown(path, j, got ? "true" : "false"));
}

// Any plain member by its type.
template <class M>
void same_value(const std::string& path, const M& got, const Json& j) {
    if constexpr (std::is_same_v<M, bool>) {
        same_bool(path, got, j);
    } else if constexpr (std::is_integral_v<M>) {
        same_integer(path, got, j);
    } else if constexpr (std::is_floating_point_v<M>) {
        same_double(path, got, j);
    } else {
        static_assert(std::is_same_v<M, std::string>);
        same_string(path, got, j);
    }
}

// A member that is none when absent or null.
template <class M>
void same_optional(const std::string& path, const std::optional<M>& got, const Json* j) {
    if (j == nullptr || j->is_null()) {
        check(!got.has_value(), "a value read where the text has none", path);
        return;
    }
    if (!got.has_value()) finding("a value lost", shown(path, *j, "none"));
    same_value(path, *got, *j);
}

// What a reader read, as its writer writes it, against the text it read: every member written is the text's own
// member with the same value (integers exactly, other numbers to the same double, strings and booleans as they
// stand, arrays item by item); a member the text lacks or holds as null may be written only as its empty form
// (0, "", false, [], {} or null), the reader's default. Members the text holds and the writer leaves out are the
// ones the reader does not read.
inline bool is_empty_form(const Json& j) {
    return j.is_null() || (j.is_number() && j.get<double>() == 0.0) ||
           (j.is_string() && j.get_ref<const std::string&>().empty()) || (j.is_boolean() && !j.get<bool>()) ||
           (j.is_array() && j.empty()) || (j.is_object() && j.empty());
}

inline void same_json(const std::string& path, const Json& written, const Json& text) {
    if (written.is_object()) {
        if (!text.is_object()) finding("an object read from another value", shown(path, text, written.dump()));
        for (const auto& [name, value] : written.items()) {
            const Json* held = member_of(text, name);
            const std::string at = path + "." + name;
            if (held == nullptr || held->is_null()) {
                if (!is_empty_form(value)) finding("a value the text does not hold", at + ": read " + value.dump());
                continue;
            }
            same_json(at, value, *held);
        }
    } else if (written.is_array()) {
        if (!(text.is_array() && text.size() == written.size()))
            finding("a list read with other items", shown(path, text, written.dump()));
        for (std::size_t i = 0; i < written.size(); ++i)
            same_json(path + "[" + std::to_string(i) + "]", written[i], text[i]);
    } else if (written.is_number_integer() && text.is_number_float()) {
        // A writer may write a whole double without its fraction; a fraction read away still shows.
        same_double(path, written.get<double>(), text);
    } else if (written.is_number_unsigned()) {
        same_integer(path, written.get<std::uint64_t>(), text);
    } else if (written.is_number_integer()) {
        same_integer(path, written.get<std::int64_t>(), text);
    } else if (written.is_number()) {
        same_double(path, written.get<double>(), text);
    } else if (written.is_string()) {
        same_string(path, written.get_ref<const std::string&>(), text);
    } else if (written.is_boolean()) {
        same_bool(path, written.get<bool>(), text);
    } else if (!text.is_null()) {
        finding("a null read from a value", shown(path, text, "null"));
    }
}

}  // namespace quindarex::fuzz
