// A URL that is_loopback_url takes for this machine must name this machine to libcurl too: parsed by
// curl_url(), it has the same scheme, no user-info, and the host localhost, 127.0.0.1 or [::1]. A URL libcurl
// refuses is no disagreement (nothing that libcurl parses it for would connect anywhere). The first byte picks
// the scheme, the rest is the URL.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/url/loopback.hpp"
#include "fuzz/check.hpp"

using quindarex::fuzz::check;

namespace {

struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::optional<std::string> part(CURLU* u, CURLUPart which) {
    char* raw = nullptr;
    if (curl_url_get(u, which, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
    std::string out(raw);
    curl_free(raw);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string scheme = data[0] % 2 == 0 ? "http" : "ws";
    const std::string url(quindarex::fuzz::as_text(data + 1, size - 1));
    if (!quindarex::is_loopback_url(url, scheme + "://")) return 0;

    std::unique_ptr<CURLU, UrlFree> u(curl_url());
    if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return 0;
    check(part(u.get(), CURLUPART_SCHEME) == scheme, "libcurl reads another scheme", url);
    check(!part(u.get(), CURLUPART_USER) && !part(u.get(), CURLUPART_PASSWORD), "libcurl reads user-info", url);
    auto host = part(u.get(), CURLUPART_HOST);
    check(host == "localhost" || host == "127.0.0.1" || host == "[::1]", "libcurl reads another host",
          url + " -> " + host.value_or("(none)"));
    return 0;
}
