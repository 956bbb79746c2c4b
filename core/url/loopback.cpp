/*
 * Cuts the authority out of a URL, splits it into host and port, and compares the host with three
 * literal spellings; a malformed part gives false.
 */
#include "core/url/loopback.hpp"

namespace quindarex {

bool is_loopback_url(std::string_view url, std::string_view scheme) {
    if (!url.starts_with(scheme)) return false;
    std::string_view rest = url.substr(scheme.size());
    // Without a delimiter find_first_of gives npos, and the whole rest is the authority.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User-info would let "http://localhost@host" name another host.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with("[")) {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        // The address has colons of its own, so the bracket ends the host: "[::1]:8080" gives
        // "[::1]" and "8080".
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            port = after.substr(1);
        }
    } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) return false;
    }
    for (char c : port) {
        if (c < '0' || c > '9') return false;
    }
    // The comparison is case-sensitive.
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

}  // namespace quindarex
