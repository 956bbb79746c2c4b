#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "stream_protocol/record_codec.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex::stream_protocol {

namespace {

constexpr std::size_t kVariants = std::variant_size_v<ServerMessage>;

template <std::size_t I>
using Alternative = std::variant_alternative_t<I, ServerMessage>;

constexpr auto kTags = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, kVariants>{WireRecord<Alternative<I>>::tag...};
}
(std::make_index_sequence<kVariants>{});

const std::string& unknown_tag_expectation() {
    static const std::string text = [] {
        std::string t = "one of ";
        for (std::size_t i = 0; i < kTags.size(); ++i) {
            if (i != 0) t += ", ";
            t += "`" + std::string(kTags[i]) + "`";
        }
        return t;
    }();
    return text;
}

// Which variant the tag names; only a string equal to a tag selects one.
Result<std::size_t> judge_tag(const json::Value& v) {
    if (!v.is_string()) return json::invalid_type(v, "variant identifier");
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        if (kTags[i] == v.as_string()) return i;
    }
    return err("unknown variant `" + v.as_string() + "`, expected " + unknown_tag_expectation());
}

using VariantDecoder = Result<ServerMessage> (*)(const json::Value& content);

template <std::size_t I>
Result<ServerMessage> decode_variant(const json::Value& content) {
    using T = Alternative<I>;
    QX_TRY(T m, decode_fields<T>(content, WireRecord<T>::expecting));
    return ServerMessage(std::in_place_index<I>, std::move(m));
}

constexpr auto kDecoders = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<VariantDecoder, kVariants>{&decode_variant<I>...};
}
(std::make_index_sequence<kVariants>{});

Error at(std::string message, json::Position p) { return err(json::SyntaxError{std::move(message), p}.text()); }

}  // namespace

Result<ServerMessage> decode_server_message(std::string_view text) {
    ServerMessage m;
    if (decode_server_message_direct(text, m)) return m;
    return decode_server_message_general(text);
}

Result<ServerMessage> decode_server_message_general(std::string_view text) {
    // The tag is judged the moment it is read, so a bad tag wins over anything behind it.
    std::optional<std::size_t> tag;
    json::ParseOptions options;
    options.max_depth = 128;
    options.on_top_level = [&tag](const json::TopLevelStep& step) -> std::optional<std::string> {
        if (!step.array_element && step.key != "type") return std::nullopt;
        if (step.value == nullptr) {
            if (tag) return std::string("duplicate field `type`");
            return std::nullopt;
        }
        auto judged = judge_tag(*step.value);
        if (!judged.ok()) return judged.error();
        tag = *judged;
        return std::nullopt;
    };

    json::Value v;
    json::SyntaxError syntax;
    bool parsed = json::parse_detailed(text, v, syntax, options);
    // Text after a complete value is reported only once the value itself has been judged.
    if (!parsed && syntax.message != "trailing characters") return err(syntax.text());

    if (!v.is_object() && !v.is_array()) {
        return at(json::invalid_type(v, "internally tagged enum ServerMessage").text,
                  json::position_at(text, v.end_offset()));
    }
    if (!tag) return at(json::missing_field("type").text, json::position_at(text, v.end_offset()));
    if (v.is_array()) {
        // The members by position follow the tag.
        auto& items = v.items();
        items.erase(items.begin());
    }
    // In the object form "type" is no member of any variant, so the variant's reader skips it.
    auto message = kDecoders[*tag](v);
    if (!message.ok()) return message;
    if (!parsed) return err(syntax.text());
    return message;
}

}  // namespace quindarex::stream_protocol
