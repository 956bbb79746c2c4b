#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json/value.hpp"

namespace quindarex::json {

// Shortest text that reads back as the same double: plain notation while the decimal exponent of the
// first digit lies in [-5, 15] with at least one digit after the point (25.0, 0.00001), otherwise an
// exponent with its sign (1e+16, 2.5e-7). Not finite: "null".
std::string format_double(double d);

// Appends s as a JSON string: \" \\ \b \f \n \r \t, other controls as \u00xx (lower case), the rest as is.
void append_escaped(std::string& out, std::string_view s);

// Appends an integer's decimal digits (and sign) straight into the text, without a string of their own.
template <class T>
requires std::is_integral_v<T>
void append_decimal(std::string& out, T v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// Builds a JSON text member by member in the order the caller gives, compact or in the settings file's
// layout (two spaces per level, one member or element per line, "[]" / "{}" for empty containers,
// no trailing newline).
class Writer {
public:
    explicit Writer(bool pretty = false) : pretty_(pretty) {}

    // Room for a text of about `bytes`, for a caller that knows its size ahead: the text then grows without
    // being copied on the way.
    Writer& reserve(std::size_t bytes) {
        out_.reserve(bytes);
        return *this;
    }

    Writer& begin_object();
    Writer& end_object();
    Writer& begin_array();
    Writer& end_array();
    Writer& key(std::string_view k);

    Writer& null();
    Writer& boolean(bool b);
    Writer& uinteger(std::uint64_t u);
    Writer& integer(std::int64_t i);
    Writer& floating(double d);
    Writer& string(std::string_view s);
    // An already written JSON text, inserted as one value (re-laid out when pretty).
    Writer& raw(std::string_view json_text);
    Writer& value(const Value& v);
    Writer& value(const nlohmann::json& v);
    // An optional value, null when none: text, boolean, integer or floating point by its type.
    template <class T>
    Writer& nullable(const std::optional<T>& v) {
        if (!v) return null();
        if constexpr (std::is_same_v<T, std::string>) {
            return string(*v);
        } else if constexpr (std::is_same_v<T, bool>) {
            return boolean(*v);
        } else if constexpr (std::is_floating_point_v<T>) {
            return floating(*v);
        } else if constexpr (std::is_signed_v<T>) {
            return integer(*v);
        } else {
            return uinteger(*v);
        }
    }

    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    void newline_indent();

    struct Frame {
        bool array;
        bool empty;
    };
    bool pretty_;
    bool after_key_ = false;
    std::string out_;
    std::vector<Frame> stack_;
};

// An optional member written only when present (the record payloads' rule).
template <class T>
void write_if_present(Writer& w, std::string_view key, const std::optional<T>& v) {
    if (v) w.key(key).nullable(v);
}

// Writes a typed value by its type, the counterpart of Reader (read.hpp): a text, a boolean, an integer, a
// floating-point number (not finite: null), an optional as null when it holds none, a list as an array, a map
// as an object in key order, a JSON value as it is. Records with a field table are written by that table.
template <class T>
struct ValueWriter;

template <class T>
void write_value(Writer& w, const T& v) {
    ValueWriter<T>::write(w, v);
}

// The value as one compact JSON text.
template <class T>
std::string write(const T& v) {
    Writer w;
    write_value(w, v);
    return w.take();
}

// Whether a type has a writer; a record field of another type reads only.
template <class T>
concept Writable = requires(Writer& w, const T& v) {
    ValueWriter<T>::write(w, v);
};

template <>
struct ValueWriter<std::string> {
    static void write(Writer& w, const std::string& v) { w.string(v); }
};

template <>
struct ValueWriter<bool> {
    static void write(Writer& w, bool v) { w.boolean(v); }
};

// Integers of every width and sign; a boolean is not one here.
template <class T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <Integer T>
struct ValueWriter<T> {
    static void write(Writer& w, T v) {
        if constexpr (std::is_signed_v<T>) {
            w.integer(v);
        } else {
            w.uinteger(v);
        }
    }
};

template <>
struct ValueWriter<double> {
    static void write(Writer& w, double v) { w.floating(v); }
};

template <>
struct ValueWriter<Value> {
    static void write(Writer& w, const Value& v) { w.value(v); }
};

template <>
struct ValueWriter<nlohmann::json> {
    static void write(Writer& w, const nlohmann::json& v) { w.value(v); }
};

template <Writable T>
struct ValueWriter<std::optional<T>> {
    static void write(Writer& w, const std::optional<T>& v) {
        if (v) {
            write_value(w, *v);
        } else {
            w.null();
        }
    }
};

template <Writable T>
struct ValueWriter<std::vector<T>> {
    static void write(Writer& w, const std::vector<T>& v) {
        w.begin_array();
        for (const auto& item : v) write_value(w, item);
        w.end_array();
    }
};

template <Writable T>
struct ValueWriter<std::map<std::string, T>> {
    static void write(Writer& w, const std::map<std::string, T>& v) {
        w.begin_object();
        for (const auto& [k, item] : v) {
            w.key(k);
            write_value(w, item);
        }
        w.end_object();
    }
};

// nlohmann values (keys sorted) written with this system's number and string rules.
std::string dump(const nlohmann::json& v, bool pretty = false);
std::string dump(const Value& v, bool pretty = false);

// Conversions between the two forms; duplicate keys keep the last value in nlohmann form.
nlohmann::json to_nlohmann(const Value& v);
Value from_nlohmann(const nlohmann::json& v);

}  // namespace quindarex::json
