// Decoding any text must not crash, a decoded message must survive writing and reading back unchanged, the
// direct reader of the plain form must read what the general (tree) reader reads, and every member a message
// holds must be what nlohmann reads in the same text. The members' names, types and presence
// rules come from the wire records' field tables; the values come from nlohmann's reading alone, so a number
// the decoder reads wrong (a wrap, a truncation) shows even when it reads it wrong the same way every time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"
#include "stream_protocol/server_message.hpp"

namespace sp = quindarex::stream_protocol;
namespace fz = quindarex::fuzz;
using fz::check;
using fz::Json;

namespace {

template <class T>
void same_record(const std::string& path, const T& rec, const Json& j);

template <class M>
void same_member(const std::string& path, const M& got, const Json& j) {
    if constexpr (sp::is_optional<M>::value) {
        if (j.is_null()) {
            check(!got.has_value(), "a value read where the text has null", path);
        } else {
            check(got.has_value(), "a value lost", path);
            same_member(path, *got, j);
        }
    } else if constexpr (sp::is_vector<M>::value) {
        check(j.is_array() && j.size() == got.size(), "a list read with another length", path);
        for (std::size_t i = 0; i < got.size(); ++i) same_member(path + "[" + std::to_string(i) + "]", got[i], j[i]);
    } else if constexpr (sp::IsWireRecord<M>) {
        same_record(path, got, j);
    } else if constexpr (std::is_same_v<M, sp::MarketTypeMsg>) {
        // A wire name, or a map of one wire name to null or {}.
        std::string name(sp::wire_name(got));
        bool holds = (j.is_string() && j.get<std::string>() == name) ||
                     (j.is_object() && j.size() == 1 && j.begin().key() == name &&
                      (j.begin()->is_null() || (j.begin()->is_object() && j.begin()->empty())));
        if (!holds) fz::finding("a market type read differently", fz::shown(path, j, name));
    } else {
        fz::same_value(path, got, j);
    }
}

// By name from an object (unknown names are the reader's to skip), or by position from an array.
template <class T>
void same_fields(const std::string& path, const T& rec, const Json& j, std::size_t first_position) {
    constexpr std::size_t n = sp::field_count<T>;
    if (j.is_array()) {
        check(j.size() <= first_position + n, "a record read from an array with too many elements", path);
    } else {
        check(j.is_object(), "a record read from neither an object nor an array", path);
    }
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        auto one = [&](std::size_t position, const auto& f) {
            const std::string at = path + "." + std::string(f.name);
            const Json* value = nullptr;
            if (j.is_array()) {
                if (first_position + position < j.size()) value = &j[first_position + position];
                check(value != nullptr || f.defaulted(), "a record read from an array too short", at);
            } else {
                value = fz::member_of(j, f.name);
                check(value != nullptr || !f.required(), "a required member read though the text lacks it", at);
            }
            const auto& got = rec.*(f.member);
            using M = std::remove_cvref_t<decltype(got)>;
            if (value != nullptr) {
                same_member(at, got, *value);
            } else if constexpr (sp::is_optional<M>::value) {
                check(!got.has_value(), "a value read for an absent member", at);
            } else if constexpr (std::is_same_v<M, bool>) {
                check(!got, "an absent flag read as true", at);
            }
        };
        (void)one;
        (one(I, std::get<I>(sp::WireRecord<T>::fields)), ...);
    }
    (std::make_index_sequence<n>{});
}

template <class T>
void same_record(const std::string& path, const T& rec, const Json& j) {
    same_fields(path, rec, j, 0);
}

// The message: its tag as "type" in the object form or first in the array form, its members after it.
void same_message(const sp::ServerMessage& msg, std::string_view text) {
    Json j = fz::second_reading(text);
    std::visit(
        [&](const auto& m) {
            using T = std::remove_cvref_t<decltype(m)>;
            const std::string tag(sp::WireRecord<T>::tag);
            const Json* type = j.is_array() ? (j.empty() ? nullptr : &j[0]) : fz::member_of(j, "type");
            check(type != nullptr && type->is_string() && type->get<std::string>() == tag,
                  "a message read as another variant", tag);
            same_fields(tag, m, j, j.is_array() ? 1 : 0);
        },
        msg);
}

// The direct reader answers only for texts the general one reads to the same message; decode_server_message()
// answers what the general one does, message or failure text.
void same_as_general(std::string_view text, const quindarex::Result<sp::ServerMessage>& decoded) {
    auto general = sp::decode_server_message_general(text);
    sp::ServerMessage direct;
    if (sp::decode_server_message_direct(text, direct)) {
        check(general.ok(),
              "the direct reader took a text the general one refuses: " +
                  (general.ok() ? std::string() : general.error()),
              text);
        check(direct == *general, "the direct reader read another message than the general one", text);
    }
    check(decoded.ok() == general.ok(), "the decoder and the general reader disagree on a text", text);
    if (general.ok()) {
        check(*decoded == *general, "the decoder read another message than the general reader", text);
    } else {
        check(decoded.error() == general.error(), "the decoder words a failure unlike the general reader", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fz::as_text(data, size);
    auto first = sp::decode_server_message(text);
    same_as_general(text, first);
    if (!first.ok()) {
        check(!first.error().empty(), "empty failure text", text);
        return 0;
    }
    same_message(*first, text);
    std::string written = sp::encode_server_message(*first);
    auto again = sp::decode_server_message(written);
    check(again.ok(), "written text does not decode: " + (again.ok() ? std::string() : again.error()), written);
    check(*again == *first, "round trip changed the message", written);
    check(sp::encode_server_message(*again) == written, "writing is not stable", written);
    return 0;
}
