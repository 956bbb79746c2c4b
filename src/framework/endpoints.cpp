/*
 * Reads replacement endpoints from a JSON file named by an environment variable. The file is
 * optional, but once named it must be fully valid: an unreadable file, a repeated or unknown
 * member or a disallowed URL fails the load instead of falling back to the built-in endpoints.
 * Each URL is checked before it is stored, and error texts gain the member, path and variable name
 * on the way up.
 */
#include "framework/endpoints.hpp"

#include <cstdlib>
#include <string_view>

#include "core/fs/read_file.hpp"
#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/url/loopback.hpp"

namespace quindarex {

namespace {

// wss:// and https:// go anywhere; the plain forms only to this machine.
Result<void> check_url(std::string_view key, const std::string& url, std::string_view secure, std::string_view plain) {
    // The size test rejects a bare scheme with nothing after it.
    if (url.starts_with(secure) && url.size() > secure.size()) return ok();
    if (is_loopback_url(url, plain)) return ok();
    return err(std::string(key) + ": \"" + url + "\" must be a " + std::string(secure) + " URL, or " +
               std::string(plain) + " to localhost, 127.0.0.1 or [::1]");
}

}  // namespace

Result<EndpointOverrides> parse_endpoint_overrides(const std::string& text) {
    QX_TRY(json::Value root, json::parse(text));
    if (!root.is_object()) return err("expected a JSON object");
    EndpointOverrides out;
    // Runs parallel to http_names: the same index must mean the same service in both, so a new
    // service is added to both at the same position.
    std::optional<std::string>* http_members[] = {&out.dexscreener, &out.jupiter, &out.coingecko, &out.geckoterminal};
    constexpr std::string_view http_names[] = {"dexscreener", "jupiter", "coingecko", "geckoterminal"};
    // Views of the keys inside root, which outlives this list.
    std::vector<std::string_view> seen;
    for (const auto& member : root.members()) {
        // Named references rather than a structured binding, which clang 14 cannot capture in the lambda below.
        const std::string& key = member.first;
        const json::Value& value = member.second;
        for (auto s : seen) {
            if (s == key) return err(json::duplicate_field(key).text);
        }
        seen.push_back(key);
        // Puts the member's name in front of a type error, so the message tells which value was
        // wrong.
        auto as_string = [&](std::string_view name) -> Result<std::string> {
            auto r = json::read<std::string>(value);
            if (!r.ok()) return err(std::string(name) + ": " + r.error());
            return std::move(r).value();
        };
        if (key == "stream_url") {
            QX_TRY(std::string url, as_string(key));
            QX_TRY_VOID(check_url(key, url, "wss://", "ws://"));
            out.stream_url = std::move(url);
        } else if (key == "stream_ca_file") {
            QX_TRY(std::string path, as_string(key));
            out.stream_ca_file = std::move(path);
        } else if (key == "stream_pins") {
            // A list of strings, so as_string does not fit and the name is put in front by hand.
            auto pins = json::read<std::vector<std::string>>(value);
            if (!pins.ok()) return err("stream_pins: " + pins.error());
            out.stream_pins = std::move(pins).value();
        } else if (key == "update_url") {
            QX_TRY(std::string url, as_string(key));
            QX_TRY_VOID(check_url(key, url, "https://", "http://"));
            out.update_url = std::move(url);
        } else if (key == "update_ca_file" || key == "update_pubkey") {
            // Taken as given: only the type is checked here, not whether the file exists or the
            // key is well formed.
            QX_TRY(std::string text, as_string(key));
            (key == "update_ca_file" ? out.update_ca_file : out.update_pubkey) = std::move(text);
        } else {
            bool known = false;
            for (std::size_t i = 0; i < std::size(http_names); ++i) {
                if (key != http_names[i]) continue;
                QX_TRY(std::string url, as_string(key));
                QX_TRY_VOID(check_url(key, url, "https://", "http://"));
                *http_members[i] = std::move(url);
                known = true;
            }
            // Failing here keeps a misspelled name from silently leaving a built-in endpoint in
            // use.
            if (!known) return err("unknown member `" + key + "`");
        }
    }
    return out;
}

Result<EndpointOverrides> load_endpoint_overrides() {
    const char* path = std::getenv(kEndpointsVariable);
    // A variable that is unset or set to an empty text both mean no overrides.
    if (!path || !*path) return EndpointOverrides{};
    auto text = read_file(path);
    if (!text.ok()) return err(std::string(kEndpointsVariable) + ": cannot read " + path + ": " + text.error());
    auto parsed = parse_endpoint_overrides(text.value());
    if (!parsed.ok()) return err(std::string(kEndpointsVariable) + ": " + path + ": " + parsed.error());
    return parsed;
}

}  // namespace quindarex
