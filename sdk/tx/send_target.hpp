#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "core/secret/secret_bytes.hpp"

namespace quindarex_sdk::tx {

// The public Solana JSON-RPC endpoint used when no RPC URL is set (a build setting).
std::string default_rpc_url();

// The JSON-RPC endpoint for the configured URL: the default one for an empty text, https:// URLs unchanged,
// plain http only to this machine (host exactly localhost, 127.0.0.1 or [::1], no user-info); anything else
// is refused with "RPC URL must use HTTPS". Every road to the JSON-RPC endpoint (trades, their confirmation,
// transfers, balances, automatic exits) takes its URL from here, so signed transactions and the answers that
// judge them never cross the network in clear.
quindarex::Result<std::string> rpc_url_or_default(std::string_view configured);

// Where the fast-sending services live; the built-in value comes from the build settings, tests may
// point them at a loopback server.
struct SendHosts {
    std::string scheme = "https";
    std::string helius_sender_host;
    std::string astralane_host;
    static const SendHosts& built_in();
};

// One DNS label: 1 to 63 ASCII letters, digits and hyphens, neither first nor last a hyphen. The Astralane
// region becomes the first label of the gateway's host name, so it must never reach beyond it.
bool is_dns_label(std::string_view text);

// Where a signed transaction is sent: a plain value built per submission.
class SendTarget {
public:
    struct Rpc {
        std::string url;
    };
    struct HeliusSender {};
    struct Astralane {
        quindarex::SecretString api_key;
        std::optional<std::string> region;  // absent: "fr"; otherwise one DNS label (is_dns_label)
    };

    SendTarget(Rpc r) : v_(std::move(r)) {}
    SendTarget(HeliusSender h) : v_(h) {}
    SendTarget(Astralane a) : v_(std::move(a)) {}

    static SendTarget rpc(std::string url) { return SendTarget(Rpc{std::move(url)}); }
    static SendTarget helius_sender() { return SendTarget(HeliusSender{}); }
    static SendTarget astralane(std::string api_key, std::optional<std::string> region) {
        return SendTarget(Astralane{quindarex::SecretString(std::move(api_key)), std::move(region)});
    }

    std::string endpoint(const SendHosts& hosts = SendHosts::built_in()) const;
    // "rpc", "helius sender" or "astralane": names the target in error texts.
    std::string_view label() const;
    // Astralane's x-api-key, sent even when the key is empty.
    std::vector<std::pair<std::string, std::string>> extra_headers() const;
    // The node-side rebroadcast and preflight options are for the plain RPC target only.
    bool uses_rpc_options() const { return std::holds_alternative<Rpc>(v_); }

    const std::variant<Rpc, HeliusSender, Astralane>& variant() const { return v_; }

private:
    std::variant<Rpc, HeliusSender, Astralane> v_;
};

}  // namespace quindarex_sdk::tx
