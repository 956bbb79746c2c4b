/*
 * Walks a record's field table at compile time to move values between JSON and a struct. Reading
 * goes from decode_record to decode_fields, which calls decode_member for a value, which returns
 * to decode_record when that value is itself a record. Writing mirrors this with write_member and
 * write_fields. The first failure ends the reading and is passed up, so no half-filled record is
 * returned. Tagged messages share the field functions but add or remove the tag outside them.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/json/read.hpp"
#include "core/json/value.hpp"
#include "core/json/write.hpp"
#include "core/result.hpp"
#include "stream_protocol/market_type.hpp"
#include "stream_protocol/wire_fields.hpp"

// Reading and writing of wire records from their field tables, with the reader's failure texts.
namespace quindarex::stream_protocol {

// Declared ahead because decode_member and decode_record call each other.
template <IsWireRecord T>
Result<T> decode_record(const json::Value& v);

template <class M>
Result<M> decode_member(const json::Value& v) {
    if constexpr (is_optional<M>::value) {
        // Null is settled here, so the inner type's reader does not see it.
        if (v.is_null()) return M{};
        QX_TRY(auto inner, decode_member<typename M::value_type>(v));
        return M(std::move(inner));
    } else if constexpr (is_vector<M>::value) {
        if (!v.is_array()) return json::invalid_type(v, "a sequence");
        M out;
        out.reserve(v.items().size());
        for (const auto& item : v.items()) {
            // One bad item fails the whole list; the items read before it are dropped.
            QX_TRY(auto x, decode_member<typename M::value_type>(item));
            out.push_back(std::move(x));
        }
        return out;
    } else if constexpr (IsWireRecord<M>) {
        return decode_record<M>(v);
    } else if constexpr (std::is_same_v<M, MarketTypeMsg>) {
        return decode_market_type(v);
    } else {
        return json::read<M>(v);
    }
}

// "with 1 element" / "with 3 elements"
inline std::string with_elements(std::string_view expecting, std::size_t n) {
    // Names the whole record and its field count, for an array that ends too early;
    // elements_in_sequence serves one that is too long.
    return std::string(expecting) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

inline std::string elements_in_sequence(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " element in sequence" : " elements in sequence");
}

// Members by name from an object (unknown names skipped, a name twice refused, the first required member
// missing in declared order reported), or by position from an array.
template <IsWireRecord T>
Result<T> decode_fields(const json::Value& v, std::string_view expecting) {
    constexpr std::size_t n = field_count<T>;
    // Fields that the input leaves out keep the values set here.
    T rec{};
    if (v.is_object()) {
        std::array<bool, n> seen{};
        for (const auto& m : v.members()) {
            const std::string& key = m.first;
            const json::Value& value = m.second;
            Result<void> step;
            // Tries the fields in turn until one claims the key. If none does, step stays ok and
            // the member is skipped. The object form of a tagged message relies on this, as its
            // "type" member is still present when it gets here.
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                auto one = [&](auto index, const auto& f) {
                    constexpr std::size_t i = decltype(index)::value;
                    if (f.name != key) return false;
                    // Checked before the value is decoded, so a repeated name is reported even
                    // when its second value is bad too.
                    if (seen[i]) {
                        step = json::duplicate_field(f.name);
                        return true;
                    }
                    seen[i] = true;
                    auto r = decode_member<typename std::remove_cvref_t<decltype(f)>::Type>(value);
                    if (!r.ok()) {
                        step = std::move(r).take_error();
                    } else {
                        rec.*(f.member) = std::move(r).value();
                    }
                    return true;
                };
                (void)one;
                (void)(one(std::integral_constant<std::size_t, I>{}, std::get<I>(WireRecord<T>::fields)) || ...);
            }
            (std::make_index_sequence<n>{});
            // Stops at the first bad member in text order, ahead of the search for missing ones.
            if (!step.ok()) return std::move(step).take_error();
        }
        Result<void> missing;
        // Stops at the first gap in table order: if a and b are both required, {} reports a.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            auto one = [&](std::size_t i, const auto& f) {
                if (seen[i] || !f.required()) return false;
                missing = json::missing_field(f.name);
                return true;
            };
            (void)one;
            (void)(one(I, std::get<I>(WireRecord<T>::fields)) || ...);
        }
        (std::make_index_sequence<n>{});
        if (!missing.ok()) return std::move(missing).take_error();
        return rec;
    }
    if (v.is_array()) {
        const auto& items = v.items();
        Result<void> step;
        // Here a true result from the lambda means failure and stops the walk, while in the object
        // form it means the key was found.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            auto one = [&](std::size_t i, const auto& f) {
                if (i >= items.size()) {
                    // A short array passes if the fields beyond its end are all defaulted. The
                    // object form asks required() instead, so the two forms need not accept the
                    // same gaps.
                    if (f.defaulted()) return false;
                    step = json::invalid_length(items.size(), with_elements(expecting, n));
                    return true;
                }
                auto r = decode_member<typename std::remove_cvref_t<decltype(f)>::Type>(items[i]);
                if (!r.ok()) {
                    step = std::move(r).take_error();
                    return true;
                }
                rec.*(f.member) = std::move(r).value();
                return false;
            };
            (void)one;
            (void)(one(I, std::get<I>(WireRecord<T>::fields)) || ...);
        }
        (std::make_index_sequence<n>{});
        if (!step.ok()) return std::move(step).take_error();
        // Comes after the items are decoded, so a bad item wins over excess length. With 2 fields
        // and 3 good items, the failure gives length 3 against "2 elements in sequence".
        if (items.size() > n) return json::invalid_length(items.size(), elements_in_sequence(n));
        return rec;
    }
    return json::invalid_type(v, expecting);
}

template <IsWireRecord T>
Result<T> decode_record(const json::Value& v) {
    return decode_fields<T>(v, WireRecord<T>::expecting);
}

// Declared ahead because write_member needs it for nested records and it calls write_member in
// turn.
template <IsWireRecord T>
void write_fields(json::Writer& w, const T& rec);

template <class M>
void write_member(json::Writer& w, const M& v) {
    if constexpr (is_optional<M>::value) {
        if (v) {
            write_member(w, *v);
        } else {
            w.null();
        }
    } else if constexpr (is_vector<M>::value) {
        w.begin_array();
        for (const auto& x : v) write_member(w, x);
        w.end_array();
    } else if constexpr (IsWireRecord<M>) {
        w.begin_object();
        write_fields(w, v);
        w.end_object();
    } else if constexpr (std::is_same_v<M, MarketTypeMsg>) {
        // Needs its own branch: an enum is neither signed nor unsigned to the type traits, so it
        // would fail the assertion at the end.
        w.string(wire_name(v));
    } else if constexpr (std::is_same_v<M, bool>) {
        // Must precede the integer branches, since bool counts as unsigned and would be written as
        // a number.
        w.boolean(v);
    } else if constexpr (std::is_same_v<M, double>) {
        // Must precede the signed branch, since double counts as signed and would lose its
        // fraction in the cast: 1.5 would become 1.
        w.floating(v);
    } else if constexpr (std::is_same_v<M, std::string>) {
        w.string(v);
    } else if constexpr (std::is_signed_v<M>) {
        w.integer(static_cast<std::int64_t>(v));
    } else {
        static_assert(std::is_unsigned_v<M>);
        w.uinteger(static_cast<std::uint64_t>(v));
    }
}

// The members in declared order under their writing rules, without the surrounding braces.
template <IsWireRecord T>
void write_fields(json::Writer& w, const T& rec) {
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& spec) {
                const auto& value = rec.*(spec.member);
                using M = std::remove_cvref_t<decltype(value)>;
                // A rule takes effect just for its own kind of member: IfPresent for optionals,
                // IfNotEmpty for vectors, IfTrue for bools. Put on another kind it does nothing
                // and the member is written.
                if constexpr (is_optional<M>::value) {
                    if (spec.write == Write::IfPresent && !value) return;
                } else if constexpr (is_vector<M>::value) {
                    if (spec.write == Write::IfNotEmpty && value.empty()) return;
                } else if constexpr (std::is_same_v<M, bool>) {
                    if (spec.write == Write::IfTrue && !value) return;
                }
                // The key is written after the rules have had their say, so a skipped member
                // leaves no key without a value.
                w.key(spec.name);
                write_member(w, value);
            };
            (void)one;
            (one(f), ...);
        },
        WireRecord<T>::fields);
}

}  // namespace quindarex::stream_protocol

namespace quindarex::stream_protocol {

// One record alone as compact JSON text (the form it takes inside a message).
template <IsWireRecord T>
std::string encode_record(const T& rec) {
    json::Writer w;
    // Goes through write_member and not write_fields, because that is where a record gets its
    // braces.
    write_member(w, rec);
    return w.take();
}

// A message of the variant `Msg` as one object whose "type" member names the alternative, then its fields.
template <class Msg>
std::string encode_tagged(const Msg& msg) {
    json::Writer w;
    std::visit(
        [&w](const auto& m) {
            using T = std::remove_cvref_t<decltype(m)>;
            w.begin_object();
            // Written before the fields so that it leads the object. This is why write_fields
            // leaves the braces to its caller.
            w.key("type").string(WireRecord<T>::tag);
            write_fields(w, m);
            w.end_object();
        },
        msg);
    return w.take();
}

}  // namespace quindarex::stream_protocol
