// A WebSocket URL that parses gives what the upgrade request is written from: a ws or wss URL's host (never
// empty), a numeric port in range, a target that starts with "/", a Host header that is the host with the port
// when it is not the scheme's default, and no byte in host, target or header that would break the request's
// lines (a blank, a control character). Every refusal reads "URL error: ...".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.hpp"
#include "sdk/stream/ws_url.hpp"

using quindarex::fuzz::check;

namespace {

bool request_safe(const std::string& s) {
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = quindarex::fuzz::as_text(data, size);
    auto url = quindarex_sdk::stream::parse_ws_url(text);
    if (!url.ok()) {
        check(url.error().starts_with("URL error: "), "a refusal of another form", url.error());
        return 0;
    }
    const std::string shown(text);
    check(!url->host.empty(), "a URL without a host", shown);
    check(!url->port.empty() && url->port.size() <= 5 &&
              url->port.find_first_not_of("0123456789") == std::string::npos && std::stoul(url->port) <= 65535,
          "a port that is not a number in range", shown + " -> " + url->port);
    check(url->target.starts_with("/"), "a target that does not start with /", shown + " -> " + url->target);
    const std::string default_port = url->tls ? "443" : "80";
    check(url->host_header == (url->port == default_port ? url->host : url->host + ":" + url->port),
          "a Host header of another form", shown + " -> " + url->host_header);
    check(request_safe(url->host) && request_safe(url->target) && request_safe(url->host_header),
          "a blank or control character in the upgrade request", shown);
    return 0;
}
