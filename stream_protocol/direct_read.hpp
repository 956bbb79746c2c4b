#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/json/plain_text.hpp"
#include "stream_protocol/market_type.hpp"
#include "stream_protocol/wire_fields.hpp"

// A reader of wire records straight from their text, for the plain form the service writes: objects whose
// members the record knows, each once, strings without escapes or multi-byte characters, integers in range,
// no floating-point member. It never judges a text: whatever it does not know how to read it leaves to the
// general reader (which builds a tree and words every failure), so both answer the same for every text.
namespace quindarex::stream_protocol::direct {

using json::PlainText;

template <IsWireRecord T>
bool read_record(PlainText& in, T& rec);

template <class M>
bool read_member(PlainText& in, M& out) {
    if constexpr (is_optional<M>::value) {
        if (in.word("null")) {
            out.reset();
            return true;
        }
        return read_member(in, out.emplace());
    } else if constexpr (is_vector<M>::value) {
        if (!in.take('[')) return false;
        in.skip_ws();
        if (in.take(']')) return true;
        while (true) {
            if (!read_member(in, out.emplace_back())) return false;
            in.skip_ws();
            if (in.take(']')) return true;
            if (!in.take(',')) return false;
            in.skip_ws();
        }
    } else if constexpr (IsWireRecord<M>) {
        return read_record(in, out);
    } else if constexpr (std::is_same_v<M, MarketTypeMsg>) {
        std::string_view name;
        if (!in.plain_string(name)) return false;
        for (MarketTypeMsg t : kMarketTypes) {
            if (wire_name(t) == name) {
                out = t;
                return true;
            }
        }
        return false;
    } else if constexpr (std::is_same_v<M, bool>) {
        if (in.word("true")) {
            out = true;
            return true;
        }
        if (in.word("false")) {
            out = false;
            return true;
        }
        return false;
    } else if constexpr (std::is_same_v<M, std::string>) {
        std::string_view s;
        if (!in.plain_string(s)) return false;
        out.assign(s);
        return true;
    } else if constexpr (std::is_integral_v<M> && std::is_unsigned_v<M>) {
        std::uint64_t v = 0;
        if (!in.digits(v) || v > std::numeric_limits<M>::max()) return false;
        out = static_cast<M>(v);
        return true;
    } else if constexpr (std::is_integral_v<M> && std::is_signed_v<M>) {
        const bool negative = in.take('-');
        std::uint64_t v = 0;
        if (!in.digits(v)) return false;
        using U = std::make_unsigned_t<M>;
        const auto limit = static_cast<std::uint64_t>(std::numeric_limits<M>::max()) + (negative ? 1 : 0);
        if (v > limit) return false;
        out = negative ? static_cast<M>(U{0} - static_cast<U>(v)) : static_cast<M>(v);
        return true;
    } else {
        // Floating point: its reading (shortest form, exponents, range) stays with the general reader.
        return false;
    }
}

template <class T>
constexpr auto field_names() {
    return std::apply([](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; },
                      WireRecord<T>::fields);
}

// The member named `key` read into its place; false for a name the record does not know or has seen.
template <IsWireRecord T, std::size_t N>
bool read_named(PlainText& in, T& rec, std::string_view key, std::array<bool, N>& seen, std::size_t& next) {
    static constexpr auto names = field_names<T>();
    // The service writes the members in declared order: the one after the last is nearly always the next.
    std::size_t at = next < N && names[next] == key ? next : N;
    for (std::size_t i = 0; at == N && i < N; ++i) {
        if (names[i] == key) at = i;
    }
    if (at == N || seen[at]) return false;
    seen[at] = true;
    next = at + 1;
    bool ok = false;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((I == at && (ok = read_member(in, rec.*(std::get<I>(WireRecord<T>::fields).member)), true)) || ...);
    }
    (std::make_index_sequence<N>{});
    return ok;
}

template <IsWireRecord T, std::size_t N>
bool required_seen(const std::array<bool, N>& seen) {
    bool all = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((all = all && (seen[I] || !std::get<I>(WireRecord<T>::fields).required())), ...);
    }
    (std::make_index_sequence<N>{});
    return all;
}

// The members after the opening brace (and, for a message, after its tag) up to the closing brace.
template <IsWireRecord T>
bool read_members(PlainText& in, T& rec, bool first) {
    constexpr std::size_t n = field_count<T>;
    std::array<bool, n> seen{};
    std::size_t next = 0;
    in.skip_ws();
    while (!in.take('}')) {
        if (!first && !in.take(',')) return false;
        first = false;
        in.skip_ws();
        std::string_view key;
        if (!in.plain_string(key)) return false;
        in.skip_ws();
        if (!in.take(':')) return false;
        in.skip_ws();
        if (!read_named(in, rec, key, seen, next)) return false;
        in.skip_ws();
    }
    return required_seen<T>(seen);
}

template <IsWireRecord T>
bool read_record(PlainText& in, T& rec) {
    if (!in.take('{')) return false;
    return read_members(in, rec, true);
}

}  // namespace quindarex::stream_protocol::direct
