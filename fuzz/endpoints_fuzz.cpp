// An endpoints file that reads holds exactly what nlohmann reads in the same text: an object of known members
// only, each string (and each pin) as written, every absent member none; every URL it holds is a secure one
// or a plain one to this machine, and the stream URL is one the WebSocket URL parser takes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/url/loopback.hpp"
#include "framework/endpoints.hpp"
#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"
#include "sdk/stream/ws_url.hpp"

namespace fz = quindarex::fuzz;
using fz::check;
using fz::Json;

namespace {

void same_url(const char* name, const std::optional<std::string>& got, const Json& j, std::string_view secure,
              std::string_view plain) {
    fz::same_optional(name, got, fz::member_of(j, name));
    if (!got) return;
    check(fz::member_of(j, name)->is_string(), "a URL read from a null", name);
    check((got->starts_with(secure) && got->size() > secure.size()) || quindarex::is_loopback_url(*got, plain),
          "a URL that is neither secure nor to this machine", *got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fz::as_text(data, size));
    auto read = quindarex::parse_endpoint_overrides(text);
    if (!read.ok()) {
        check(!read.error().empty(), "empty failure text");
        return 0;
    }
    Json j = fz::second_reading(text);
    check(j.is_object(), "endpoints read from no object", text);
    for (const auto& [key, value] : j.items()) {
        static constexpr std::string_view known[] = {"stream_url",     "stream_ca_file", "stream_pins",   "dexscreener",
                                                     "jupiter",        "coingecko",      "geckoterminal", "update_url",
                                                     "update_ca_file", "update_pubkey"};
        check(std::find(std::begin(known), std::end(known), key) != std::end(known), "an unknown member taken", key);
        (void)value;
    }
    same_url("stream_url", read->stream_url, j, "wss://", "ws://");
    fz::same_optional("stream_ca_file", read->stream_ca_file, fz::member_of(j, "stream_ca_file"));
    same_url("dexscreener", read->dexscreener, j, "https://", "http://");
    same_url("jupiter", read->jupiter, j, "https://", "http://");
    same_url("coingecko", read->coingecko, j, "https://", "http://");
    same_url("geckoterminal", read->geckoterminal, j, "https://", "http://");
    same_url("update_url", read->update_url, j, "https://", "http://");
    fz::same_optional("update_ca_file", read->update_ca_file, fz::member_of(j, "update_ca_file"));
    fz::same_optional("update_pubkey", read->update_pubkey, fz::member_of(j, "update_pubkey"));
    const Json* pins = fz::member_of(j, "stream_pins");
    check((pins == nullptr) == !read->stream_pins.has_value(), "pins read where the text has none, or lost");
    if (pins != nullptr) {
        check(pins->is_array() && pins->size() == read->stream_pins->size(), "pins read with another length", text);
        for (std::size_t i = 0; i < pins->size(); ++i) {
            fz::same_string("stream_pins[" + std::to_string(i) + "]", (*read->stream_pins)[i], (*pins)[i]);
        }
    }
    if (read->stream_url) {
        // Whatever the WebSocket parser makes of it must not crash; a plain URL it takes names this machine.
        auto ws = quindarex_sdk::stream::parse_ws_url(*read->stream_url);
        if (ws.ok() && !ws->tls) {
            check(ws->host == "localhost" || ws->host == "127.0.0.1" || ws->host == "[::1]",
                  "a plain stream URL to another host", *read->stream_url);
        }
    }
    return 0;
}
