#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace quindarex::stream_protocol {

// When a member is written out.
enum class Write {
    Always,      // always; an optional without a value as null
    IfPresent,   // optional members: left out when not given
    IfTrue,      // `watched`: written only when true, false when absent on reading
    IfNotEmpty,  // lists left out when empty
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// One member of a wire record: its wire name, where it lives in the struct and when it is written.
template <class T, class M>
struct FieldSpec {
    using Record = T;
    using Type = M;
    std::string_view name;
    M T::*member;
    Write write;

    // How the member is read: required, optional (absent or null is none; its array slot must be filled),
    // or defaulted (may be left off entirely).
    constexpr bool required() const { return !is_optional<M>::value && write != Write::IfTrue; }
    constexpr bool defaulted() const { return write == Write::IfTrue; }
};

template <class T, class M>
constexpr FieldSpec<T, M> member(std::string_view name, M T::*m) {
    return {name, m, is_optional<M>::value ? Write::IfPresent : Write::Always};
}
template <class T, class M>
constexpr FieldSpec<T, M> member(std::string_view name, M T::*m, Write w) {
    return {name, m, w};
}

// Specialised for each wire record: `expecting` (how failure texts name it) and `fields` (declared order);
// the server message variants add their `tag`.
template <class T>
struct WireRecord;

template <class T>
concept IsWireRecord = requires {
    WireRecord<T>::fields;
};

template <class T>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(WireRecord<T>::fields)>>;

}  // namespace quindarex::stream_protocol
