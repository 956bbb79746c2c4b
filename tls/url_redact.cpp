#include "tls/url_redact.hpp"

#include <vector>

namespace quindarex::tls {

namespace {

void replace_all(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    std::size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        pos += with.size();
    }
}

}  // namespace

std::string redact_url_secrets(std::string_view text, std::string_view url) {
    std::string out(text);
    std::vector<std::string_view> secrets;
    // Parts this short would match ordinary words; they are only removed as part of the URL itself.
    constexpr std::size_t kMinLoose = 4;
    if (auto q = url.find_first_of("?#"); q != std::string_view::npos) secrets.push_back(url.substr(q + 1));
    if (auto h = url.find('#'); h != std::string_view::npos) secrets.push_back(url.substr(h + 1));
    auto scheme_end = url.find("://");
    std::size_t auth_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    auto auth_end = url.find_first_of("/?#", auth_start);
    std::string_view authority =
        url.substr(auth_start, auth_end == std::string_view::npos ? url.npos : auth_end - auth_start);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) secrets.push_back(authority.substr(0, at));
    // Longest first, so a part is not left behind half replaced by a shorter one inside it.
    for (std::size_t i = 0; i < secrets.size(); ++i) {
        for (std::size_t j = i + 1; j < secrets.size(); ++j) {
            if (secrets[j].size() > secrets[i].size()) std::swap(secrets[i], secrets[j]);
        }
    }
    std::string safe_url(url);
    for (auto s : secrets) replace_all(safe_url, s, "[redacted]");
    replace_all(out, url, safe_url);
    for (auto s : secrets) {
        if (s.size() >= kMinLoose) replace_all(out, s, "[redacted]");
    }
    return out;
}

}  // namespace quindarex::tls
