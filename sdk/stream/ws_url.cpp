/*
 * Splits a URL with libcurl's parser and accepts it only as ws or wss, with a host and without
 * credentials. Parts are copied into strings, and what curl allocated goes back through curl's own
 * functions when its unique_ptr ends.
 */
#include "sdk/stream/ws_url.hpp"

#include <memory>
#include <optional>

#include "tls/curl_library.hpp"

namespace quindarex_sdk::stream {

namespace {

using quindarex::tls::CurlLibrary;

// The function table must outlive the handle; parse_ws_url() declares `library` first, so it is
// destroyed after it.
struct UrlFree {
    const CurlLibrary* curl;
    void operator()(CURLU* u) const { curl->url_cleanup(u); }
};

struct PartFree {
    const CurlLibrary* curl;
    void operator()(char* p) const { curl->free(p); }
};

// One part of the URL, or nothing when it is absent.
std::optional<std::string> part(const CurlLibrary& curl, CURLU* u, CURLUPart which) {
    char* raw = nullptr;
    if (curl.url_get(u, which, &raw, 0) != CURLUE_OK || !raw) return std::nullopt;
    // Owned before the copy, so the part is freed even if building the string throws.
    std::unique_ptr<char, PartFree> held(raw, PartFree{&curl});
    return std::string(raw);
}

}  // namespace

quindarex::Result<WsUrl> parse_ws_url(std::string_view url) {
    auto library = quindarex::tls::curl_library();
    if (!library.ok()) return quindarex::err("URL error: " + library.error());
    const CurlLibrary& curl = **library;
    std::unique_ptr<CURLU, UrlFree> u(curl.url(), UrlFree{&curl});
    if (!u) return quindarex::err("URL error: out of memory");
    // A string_view need not end in a null character, which curl's C interface requires.
    std::string text(url);
    // The flag accepts schemes this curl build does not support, so ws and wss parse regardless;
    // other schemes are refused below.
    if (curl.url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return quindarex::err("URL error: invalid URL");
    }
    WsUrl out;
    auto scheme = part(curl, u.get(), CURLUPART_SCHEME);
    if (scheme == "wss") {
        out.tls = true;
    } else if (scheme != "ws") {
        return quindarex::err("URL error: URL scheme not supported");
    }
    if (part(curl, u.get(), CURLUPART_USER) || part(curl, u.get(), CURLUPART_PASSWORD)) {
        return quindarex::err("URL error: user info is not allowed");
    }
    auto host = part(curl, u.get(), CURLUPART_HOST);
    if (!host || host->empty()) return quindarex::err("URL error: no host name in the URL");
    out.host = *host;
    auto port = part(curl, u.get(), CURLUPART_PORT);
    std::string default_port = out.tls ? "443" : "80";
    out.port = port.value_or(default_port);
    // For wss, port 443 gives the bare host whether written or implied, while port 8443 appends
    // ":8443".
    out.host_header = out.port == default_port ? out.host : out.host + ":" + out.port;
    out.target = part(curl, u.get(), CURLUPART_PATH).value_or("/");
    if (out.target.empty()) out.target = "/";
    if (auto query = part(curl, u.get(), CURLUPART_QUERY)) out.target += "?" + *query;
    return out;
}

}  // namespace quindarex_sdk::stream
