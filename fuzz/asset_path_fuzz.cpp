// Any URL the page's scheme handler is asked for maps to a key of the store the way the path says: the path
// is what follows "localhost" up to a query or fragment (none for another host), the key is that path
// percent-decoded to valid UTF-8 without its leading and one trailing "/", and what libcurl reads as the host
// of a URL with a path is "localhost" (when the text before "://" is a scheme). With an empty store every request is
// the one refusal naming the key.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/serve.hpp"
#include "core/encoding/utf8.hpp"
#include "fuzz/check.hpp"

namespace assets = quindarex::assets;
using quindarex::fuzz::check;

namespace {

struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// RFC 3986: a letter, then letters, digits, "+", "-" and ".".
bool is_scheme(std::string_view s) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.empty() || !letter(s[0])) return false;
    for (char c : s) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(quindarex::fuzz::as_text(data, size));
    const std::string path = assets::request_path(url);
    if (!path.empty()) {
        check(path.starts_with("/") && path.find_first_of("?#") == std::string::npos, "a path of another form", path);
        const auto sep = url.find("://");
        check(sep != std::string::npos && url.substr(sep + 3).starts_with(std::string(assets::kServingHost) + path),
              "a path that does not follow the serving host", url);
        std::unique_ptr<CURLU, UrlFree> u(curl_url());
        // request_path looks only at what follows the first "://"; libcurl reads a text before it that is no
        // scheme ("a:/b://localhost/") otherwise. The engine asks only for URLs of the page's own scheme.
        if (is_scheme(url.substr(0, sep)) &&
            curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
            char* host = nullptr;
            if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host != nullptr) {
                const std::string h(host);
                curl_free(host);
                check(h == assets::kServingHost, "libcurl reads another host", url + " -> " + h);
            }
        }
    }
    const std::string key = assets::normalise_path(path);
    check(!key.empty(), "an empty key");
    check(quindarex::utf8_lossy(key) == key, "a key that is not valid UTF-8", key);
    std::string_view trimmed = path;
    if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    std::string decoded = quindarex::utf8_lossy(assets::percent_decode(trimmed));
    if (decoded.starts_with("/")) decoded.erase(0, 1);
    check(key == (decoded.empty() ? "index.html" : decoded), "a key other than the decoded path", key);

    const assets::EmbeddedAssetStore empty;
    auto served = assets::serve_request(empty, url, "default-src 'self'", [] { return std::uint64_t{7}; });
    check(served.status == 500 && served.body == "asset not found: " + key && !served.content_security_policy,
          "an empty store answered something other than its refusal", served.body);
    return 0;
}
