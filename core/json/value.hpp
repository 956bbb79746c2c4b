#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quindarex::json {

// Where the reader stood, 1-based, as the JSON reader reports it in failure texts.
struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 0;
};

// A JSON value exactly as it stood in the text: members keep their order and duplicates, and integers
// keep their full 64-bit value (a number that fits neither u64 nor i64, or has a fraction or exponent, is a float).
// Strict record readers work on this form; values held for their content use nlohmann's sorted json.
class Value {
public:
    enum class Kind { Null, Bool, UInt, Int, Float, String, Array, Object };
    using Member = std::pair<std::string, Value>;

    Value() = default;
    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value uinteger(std::uint64_t u);
    static Value integer(std::int64_t i);  // negative values; non-negative ones are stored as UInt
    static Value floating(double d);
    static Value string(std::string s);
    static Value array(std::vector<Value> items = {});
    static Value object(std::vector<Member> members = {});

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_bool() const { return kind_ == Kind::Bool; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }
    bool is_integer() const { return kind_ == Kind::UInt || kind_ == Kind::Int; }
    bool is_number() const { return is_integer() || kind_ == Kind::Float; }

    bool as_bool() const { return b_; }
    std::uint64_t as_uint() const { return u_; }
    std::int64_t as_int() const { return i_; }
    double as_float() const { return d_; }
    // An integer of either kind that fits a signed 64-bit value; none for anything else.
    std::optional<std::int64_t> as_int64() const {
        if (kind_ == Kind::Int) return i_;
        if (kind_ == Kind::UInt && u_ <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u_);
        return std::nullopt;
    }
    // Any number as a double (integers convert exactly where they can).
    double as_number() const;
    const std::string& as_string() const { return s_; }
    const std::vector<Value>& items() const { return items_; }
    std::vector<Value>& items() { return items_; }
    const std::vector<Member>& members() const { return members_; }
    std::vector<Member>& members() { return members_; }

    // First member with this key, or nullptr.
    const Value* find(std::string_view key) const;
    // Last member with this key, the one that a value held for its content keeps; or nullptr.
    const Value* find_last(std::string_view key) const;

    // Overwrites every string value inside (arguments may carry a passphrase) and empties them.
    void wipe_strings();

    // Offset in the text just after the outermost value (only set by the parser, on the outermost value);
    // position_at (parse.hpp) turns it into a line and column.
    std::size_t end_offset() const { return end_; }
    void set_end_offset(std::size_t offset) { end_ = offset; }

    friend bool operator==(const Value& a, const Value& b);

private:
    Kind kind_ = Kind::Null;
    bool b_ = false;
    std::uint64_t u_ = 0;
    std::int64_t i_ = 0;
    double d_ = 0.0;
    std::string s_;
    std::vector<Value> items_;
    std::vector<Member> members_;
    std::size_t end_ = 0;
};

// The value as held for its content: the members of every object in ascending key order (by bytes), a key
// given again keeping its last value. Written out, it is the sorted text that answers and stored lists carry.
Value by_content(Value v);

// How the reader names a found value in "invalid type" texts: "integer `5`", "floating point `1.5`",
// "string \"x\"", "boolean `true`", "null", "sequence", "map".
std::string describe(const Value& v);

}  // namespace quindarex::json
