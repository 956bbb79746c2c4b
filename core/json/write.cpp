/*
 * Turns JSON values into text and converts between Value and the nlohmann form. Writer appends to
 * a single string and keeps a stack with a frame for each open container; the frame's empty flag
 * decides on commas and line breaks. key writes the separator for the whole member and sets
 * after_key_, so that the value after it adds none. Begin and end calls must pair up, and key and
 * the end calls need an open container because they read the top of the stack. The dump functions
 * run a tree through a fresh Writer and take its text.
 */
#include "core/json/write.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/json/parse.hpp"
#include "core/json/plain_bytes.hpp"

namespace quindarex::json {

// Takes the shortest scientific form from to_chars, splits it into digits and exponent, and lays
// these out anew. 1234.5 arrives as "1.2345e+03", giving digits "12345" and exponent 3, so four
// digits stand before the point.
std::string format_double(double d) {
    // JSON has no notation for NaN or the infinities.
    if (!std::isfinite(d)) return "null";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    std::string out;
    // The sign is put aside so that digits holds digits alone; negative zero keeps it and comes
    // out as "-0.0".
    if (!sci.empty() && sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    auto epos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, epos)) {
        if (c != '.') digits.push_back(c);
    }
    std::string_view exp_text = sci.substr(epos + 1);
    // from_chars accepts a minus sign but no plus, and would leave exp at 0 for "+03".
    if (exp_text.starts_with('+')) exp_text.remove_prefix(1);
    int exp = 0;
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (exp >= -5 && exp <= 15) {
        if (exp >= 0) {
            auto int_len = static_cast<std::size_t>(exp) + 1;
            // All digits lie before the point: 250 has digits "25" and int_len 3, so one zero is
            // added and the text is "250.0". The ".0" keeps it readable as a float.
            if (digits.size() <= int_len) {
                out += digits;
                out.append(int_len - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, int_len);
                out.push_back('.');
                out += digits.substr(int_len);
            }
        } else {
            out += "0.";
            // 0.00025 has exponent -4, so three zeros stand between the point and "25".
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        }
        return out;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out += digits.substr(1);
    }
    out.push_back('e');
    out.push_back(exp < 0 ? '-' : '+');
    // to_string drops the padding zero that to_chars writes, so "e-07" becomes "e-7".
    out += std::to_string(exp < 0 ? -exp : exp);
    return out;
}

// s must not view out's own storage, since growing out may move it while s is still being read.
void append_escaped(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    const char* const end = s.data() + s.size();
    if (plain_run(s.data(), end, false) == end) {
        // Nearly every text needs no escape: it goes in with its quotes in one step.
        const std::size_t at = out.size();
        out.resize(at + s.size() + 2);
        char* d = out.data() + at;
        d[0] = '"';
        // An empty view may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!s.empty()) std::memcpy(d + 1, s.data(), s.size());
        d[s.size() + 1] = '"';
        return;
    }
    out.push_back('"');
    // Runs that need no escape (nearly every text) are copied in one piece each.
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        i = static_cast<std::size_t>(plain_run(s.data() + i, s.data() + s.size(), false) - s.data());
        if (i == s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        ++i;
        // A stop at a byte that needs no escape just goes on. run stays where it was, so that byte
        // is copied later with its neighbours.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // i already stands past the special byte, so the plain part before it is i - 1 - run long.
        // For a"b the stop leaves i at 2 and run at 0: one byte is copied, and run moves to 2.
        out.append(s.data() + run, i - 1 - run);
        run = i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
        }
    }
    // What follows the last escape has not been copied yet.
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

void Writer::newline_indent() {
    out_.push_back('\n');
    // Depth is the number of containers open now. The end calls pop their frame first, so a
    // closing bracket lines up with the line that opened it.
    out_.append(stack_.size() * 2, ' ');
}

// Places the separator a value needs. After a key there is none, because key() wrote the comma and
// indentation; at the top level there is none either. Inside an array, a comma precedes every
// element but the first.
void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (stack_.empty()) return;
    Frame& f = stack_.back();
    if (!f.empty) out_.push_back(',');
    f.empty = false;
    if (pretty_) newline_indent();
}

Writer& Writer::begin_object() {
    // This must run before the push: the comma belongs to the enclosing container's frame, not to
    // the new one.
    before_value();
    out_.push_back('{');
    stack_.push_back({false, true});
    return *this;
}

Writer& Writer::end_object() {
    // Read before the pop destroys the frame. An empty container gets no line break and closes as
    // "{}".
    bool empty = stack_.back().empty;
    stack_.pop_back();
    if (pretty_ && !empty) newline_indent();
    out_.push_back('}');
    return *this;
}

Writer& Writer::begin_array() {
    before_value();
    out_.push_back('[');
    stack_.push_back({true, true});
    return *this;
}

Writer& Writer::end_array() {
    bool empty = stack_.back().empty;
    stack_.pop_back();
    if (pretty_ && !empty) newline_indent();
    out_.push_back(']');
    return *this;
}

// Exactly one value must follow, since after_key_ stays set until before_value clears it.
Writer& Writer::key(std::string_view k) {
    Frame& f = stack_.back();
    if (!f.empty) out_.push_back(',');
    f.empty = false;
    if (pretty_) newline_indent();
    append_escaped(out_, k);
    if (pretty_) {
        out_ += ": ";
    } else {
        out_.push_back(':');
    }
    after_key_ = true;
    return *this;
}

Writer& Writer::null() {
    before_value();
    out_ += "null";
    return *this;
}

Writer& Writer::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    return *this;
}

Writer& Writer::uinteger(std::uint64_t u) {
    before_value();
    append_decimal(out_, u);
    return *this;
}

Writer& Writer::integer(std::int64_t i) {
    before_value();
    append_decimal(out_, i);
    return *this;
}

Writer& Writer::floating(double d) {
    before_value();
    out_ += format_double(d);
    return *this;
}

Writer& Writer::string(std::string_view s) {
    before_value();
    append_escaped(out_, s);
    return *this;
}

// In compact form the text goes in unparsed, so the caller must pass one complete JSON value. In
// pretty form it is parsed and written again through value(), and a text that does not parse
// becomes null.
Writer& Writer::raw(std::string_view json_text) {
    if (!pretty_) {
        before_value();
        out_ += json_text;
        return *this;
    }
    auto v = parse(json_text);
    if (!v.ok()) return null();
    return value(*v);
}

Writer& Writer::value(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return null();
        case Value::Kind::Bool:
            return boolean(v.as_bool());
        case Value::Kind::UInt:
            return uinteger(v.as_uint());
        case Value::Kind::Int:
            return integer(v.as_int());
        case Value::Kind::Float:
            return floating(v.as_float());
        case Value::Kind::String:
            return string(v.as_string());
        case Value::Kind::Array:
            begin_array();
            for (const auto& item : v.items()) value(item);
            return end_array();
        case Value::Kind::Object:
            begin_object();
            // Members go out in stored order, repeated keys included.
            for (const auto& [k, m] : v.members()) {
                key(k);
                value(m);
            }
            return end_object();
    }
    return *this;
}

Writer& Writer::value(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::null:
        // nlohmann marks a failed non-throwing parse as discarded; it has no text of its own and
        // is written as null, as binary data is below.
        case T::discarded:
            return null();
        case T::boolean:
            return boolean(v.get<bool>());
        case T::number_unsigned:
            return uinteger(v.get<std::uint64_t>());
        case T::number_integer:
            return integer(v.get<std::int64_t>());
        case T::number_float:
            return floating(v.get<double>());
        case T::string:
            return string(v.get_ref<const std::string&>());
        case T::binary:
            return null();
        case T::array:
            begin_array();
            for (const auto& item : v) value(item);
            return end_array();
        case T::object:
            begin_object();
            for (const auto& [k, m] : v.items()) {
                key(k);
                value(m);
            }
            return end_object();
    }
    return *this;
}

std::string dump(const nlohmann::json& v, bool pretty) {
    Writer w(pretty);
    w.value(v);
    return w.take();
}

std::string dump(const Value& v, bool pretty) {
    Writer w(pretty);
    w.value(v);
    return w.take();
}

// Integers keep their signed or unsigned type, so large unsigned values survive the change of
// form.
nlohmann::json to_nlohmann(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return nullptr;
        case Value::Kind::Bool:
            return v.as_bool();
        case Value::Kind::UInt:
            return v.as_uint();
        case Value::Kind::Int:
            return v.as_int();
        case Value::Kind::Float:
            return v.as_float();
        case Value::Kind::String:
            return v.as_string();
        case Value::Kind::Array: {
            // Starting from an explicit array keeps an empty list as [], since a default nlohmann
            // value is null. The object case does the same.
            auto a = nlohmann::json::array();
            for (const auto& item : v.items()) a.push_back(to_nlohmann(item));
            return a;
        }
        case Value::Kind::Object: {
            auto o = nlohmann::json::object();
            // Assignment overwrites an earlier entry, so {"a":1,"a":2} becomes {"a":2}.
            for (const auto& [k, m] : v.members()) o[k] = to_nlohmann(m);
            return o;
        }
    }
    return nullptr;
}

Value from_nlohmann(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::boolean:
            return Value::boolean(v.get<bool>());
        case T::number_unsigned:
            return Value::uinteger(v.get<std::uint64_t>());
        case T::number_integer:
            // nlohmann can hold a non-negative number as signed; integer() turns it into UInt, so
            // it compares equal to the same number held unsigned.
            return Value::integer(v.get<std::int64_t>());
        case T::number_float:
            return Value::floating(v.get<double>());
        case T::string:
            return Value::string(v.get<std::string>());
        case T::array: {
            std::vector<Value> items;
            for (const auto& item : v) items.push_back(from_nlohmann(item));
            return Value::array(std::move(items));
        }
        case T::object: {
            std::vector<Value::Member> members;
            for (const auto& [k, m] : v.items()) members.emplace_back(k, from_nlohmann(m));
            return Value::object(std::move(members));
        }
        // Null, binary and discarded values all end up as null.
        default:
            return Value::null();
    }
}

}  // namespace quindarex::json
