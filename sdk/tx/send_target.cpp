/*
 * Decides where a signed transaction goes and which headers accompany it. A SendTarget holds one
 * of three alternatives, and its methods pick their answer from the one held. The two fast senders
 * get scheme and host from SendHosts, while an Rpc target carries its full URL.
 */
#include "sdk/tx/send_target.hpp"

#include "core/url/loopback.hpp"

namespace quindarex_sdk::tx {

std::string default_rpc_url() { return QUINDAREX_DEFAULT_RPC_URL; }

quindarex::Result<std::string> rpc_url_or_default(std::string_view configured) {
    if (configured.empty()) return default_rpc_url();
    if (configured.starts_with("https://") || quindarex::is_loopback_url(configured, "http://")) {
        return std::string(configured);
    }
    return quindarex::err("RPC URL must use HTTPS");
}

bool is_dns_label(std::string_view text) {
    // The empty test comes first because front() and back() need at least one character.
    if (text.empty() || text.size() > 63 || text.front() == '-' || text.back() == '-') return false;
    for (char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // A dot fails here, so "a.b" is refused instead of adding a second label.
        if (!alnum && c != '-') return false;
    }
    return true;
}

const SendHosts& SendHosts::built_in() {
    static const SendHosts hosts{"https", QUINDAREX_HELIUS_SENDER_HOST, QUINDAREX_ASTRALANE_HOST};
    return hosts;
}

std::string SendTarget::endpoint(const SendHosts& hosts) const {
    struct Visitor {
        const SendHosts& hosts;
        std::string operator()(const Rpc& r) const { return r.url; }
        std::string operator()(const HeliusSender&) const {
            return hosts.scheme + "://" + hosts.helius_sender_host + "/fast";
        }
        std::string operator()(const Astralane& a) const {
            // The region is joined as it stands, so it must have passed is_dns_label; without one
            // the host starts with "fr.".
            return hosts.scheme + "://" + a.region.value_or("fr") + "." + hosts.astralane_host + "/iris";
        }
    };
    return std::visit(Visitor{hosts}, v_);
}

std::string_view SendTarget::label() const {
    // The numbers follow the order of alternatives in v_: reordering the variant would change the
    // labels.
    switch (v_.index()) {
        case 0:
            return "rpc";
        case 1:
            return "helius sender";
        default:
            return "astralane";
    }
}

std::vector<std::pair<std::string, std::string>> SendTarget::extra_headers() const {
    if (const auto* a = std::get_if<Astralane>(&v_)) return {{"x-api-key", a->api_key.str()}};
    return {};
}

}  // namespace quindarex_sdk::tx
