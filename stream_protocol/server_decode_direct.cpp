#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "stream_protocol/direct_read.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex::stream_protocol {

namespace {

using DirectReader = bool (*)(direct::PlainText& in, ServerMessage& out);

// The members after the tag, read into the variant's alternative in place: the message is built where the
// caller keeps it, not moved there.
template <std::size_t I>
bool read_direct_variant(direct::PlainText& in, ServerMessage& out) {
    return direct::read_members(in, out.emplace<I>(), false);
}

constexpr auto kDirectReaders = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<DirectReader, sizeof...(I)>{&read_direct_variant<I>...};
}
(std::make_index_sequence<std::variant_size_v<ServerMessage>>{});

constexpr auto kDirectTags = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, sizeof...(I)>{WireRecord<std::variant_alternative_t<I, ServerMessage>>::tag...};
}
(std::make_index_sequence<std::variant_size_v<ServerMessage>>{});

}  // namespace

bool decode_server_message_direct(std::string_view text, ServerMessage& out) {
    direct::PlainText in(text);
    in.skip_ws();
    // The plain form: an object whose first member is the tag.
    if (!in.take('{')) return false;
    in.skip_ws();
    std::string_view key;
    std::string_view tag;
    if (!in.plain_string(key) || key != "type") return false;
    in.skip_ws();
    if (!in.take(':')) return false;
    in.skip_ws();
    if (!in.plain_string(tag)) return false;
    for (std::size_t i = 0; i < kDirectTags.size(); ++i) {
        if (kDirectTags[i] != tag) continue;
        if (!kDirectReaders[i](in, out)) return false;
        in.skip_ws();
        return in.at_end();
    }
    return false;
}

}  // namespace quindarex::stream_protocol
