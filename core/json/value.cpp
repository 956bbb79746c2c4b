/*
 * Builds, searches, normalises, wipes, compares and describes trees of JSON values. The factories
 * set a kind and the field that goes with it and leave the others at their defaults; as_number,
 * operator== and describe then switch on the kind to pick the field to read. Lookups scan the
 * members in order, because an object may hold a key more than once. After by_content has sorted
 * an object and dropped its repeats, find and find_last agree on it. Normalising, wiping and
 * comparing recurse into children, so stack use grows with nesting depth.
 */
#include "core/json/value.hpp"

#include <algorithm>

#include "core/json/write.hpp"
#include "core/secret/secret_bytes.hpp"

namespace quindarex::json {

Value Value::boolean(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.b_ = b;
    return v;
}

Value Value::uinteger(std::uint64_t u) {
    Value v;
    v.kind_ = Kind::UInt;
    v.u_ = u;
    return v;
}

// Non-negative numbers go to UInt so that one number has one kind: operator== compares kinds
// first, and integer(5) must equal uinteger(5).
Value Value::integer(std::int64_t i) {
    if (i >= 0) return uinteger(static_cast<std::uint64_t>(i));
    Value v;
    v.kind_ = Kind::Int;
    v.i_ = i;
    return v;
}

Value Value::floating(double d) {
    Value v;
    v.kind_ = Kind::Float;
    v.d_ = d;
    return v;
}

Value Value::string(std::string s) {
    Value v;
    v.kind_ = Kind::String;
    v.s_ = std::move(s);
    return v;
}

Value Value::array(std::vector<Value> items) {
    Value v;
    v.kind_ = Kind::Array;
    v.items_ = std::move(items);
    return v;
}

Value Value::object(std::vector<Member> members) {
    Value v;
    v.kind_ = Kind::Object;
    v.members_ = std::move(members);
    return v;
}

// Integers beyond 2^53 may round: 9007199254740993 comes back as 9007199254740992. A value that is
// no number gives 0.0, so a caller that must tell it from a real zero checks is_number first.
double Value::as_number() const {
    switch (kind_) {
        case Kind::UInt:
            return static_cast<double>(u_);
        case Kind::Int:
            return static_cast<double>(i_);
        case Kind::Float:
            return d_;
        default:
            return 0.0;
    }
}

// The pointer refers into members_, so it is good only until that vector changes or the value goes
// away.
const Value* Value::find(std::string_view key) const {
    for (const auto& [k, v] : members_) {
        if (k == key) return &v;
    }
    return nullptr;
}

const Value* Value::find_last(std::string_view key) const {
    const Value* last = nullptr;
    for (const auto& [k, v] : members_) {
        if (k == key) last = &v;
    }
    return last;
}

// For example, {"b":1,"a":2,"b":3} becomes {"a":2,"b":3}.
Value by_content(Value v) {
    for (auto& item : v.items()) item = by_content(std::move(item));
    auto& members = v.members();
    if (members.empty()) return v;
    // Stable, so that of equal keys the last one given ends up last and is the one kept.
    std::stable_sort(members.begin(), members.end(),
                     [](const Value::Member& a, const Value::Member& b) { return a.first < b.first; });
    std::vector<Value::Member> kept;
    kept.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Equal keys are neighbours now, so an entry followed by its own key is not the last of
        // its run. The test looks only forward, hence never at a key already moved into kept.
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
        kept.emplace_back(std::move(members[i].first), by_content(std::move(members[i].second)));
    }
    members = std::move(kept);
    return v;
}

void Value::wipe_strings() {
    // Overwriting comes before clear, which resets the length but need not touch the bytes. Member
    // keys stay as they are.
    if (!s_.empty()) wipe(s_.data(), s_.size());
    s_.clear();
    for (auto& item : items_) item.wipe_strings();
    for (auto& [k, v] : members_) v.wipe_strings();
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Value::Kind::Null:
            return true;
        case Value::Kind::Bool:
            return a.b_ == b.b_;
        case Value::Kind::UInt:
            return a.u_ == b.u_;
        case Value::Kind::Int:
            return a.i_ == b.i_;
        case Value::Kind::Float:
            // Ordinary double comparison: NaN differs from itself, and 0.0 equals -0.0.
            return a.d_ == b.d_;
        case Value::Kind::String:
            return a.s_ == b.s_;
        case Value::Kind::Array:
            return a.items_ == b.items_;
        case Value::Kind::Object:
            // Order counts here: the same members in another order compare unequal unless both
            // sides went through by_content first.
            return a.members_ == b.members_;
    }
    return false;
}

std::string describe(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Bool:
            return v.as_bool() ? "boolean `true`" : "boolean `false`";
        case Value::Kind::UInt:
            return "integer `" + std::to_string(v.as_uint()) + "`";
        case Value::Kind::Int:
            return "integer `" + std::to_string(v.as_int()) + "`";
        case Value::Kind::Float: {
            // The reader shows exponents without a plus sign ("1e16").
            std::string t = format_double(v.as_float());
            // In "1e+16" the match is at 1 and the character at 2 is erased, giving "1e16"; a
            // negative exponent keeps its sign.
            if (auto p = t.find("e+"); p != std::string::npos) t.erase(p + 1, 1);
            return "floating point `" + t + "`";
        }
        case Value::Kind::String: {
            std::string out = "string ";
            append_escaped(out, v.as_string());
            return out;
        }
        case Value::Kind::Array:
            return "sequence";
        case Value::Kind::Object:
            return "map";
    }
    return "null";
}

}  // namespace quindarex::json
