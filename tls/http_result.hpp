#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace quindarex::tls {

struct HttpResponse {
    long status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What brought an exchange down, read from the transport's result code (never from its wording).
enum class TransportCause {
    timeout,  // the connect or the whole-request limit ran out
    connect,  // name resolution, the TCP connect or the TLS handshake (certificates and pins included)
    other,    // the request could not be written, the answer could not be read, or it was not HTTP
};

struct TransportError {
    std::string text;  // the client's description; never a URL's query or user-info
    TransportCause cause = TransportCause::other;
    // The status line and every header had arrived before the failure: the response was there, its body
    // was not (or could not be taken whole).
    bool head_arrived = false;
};

// What one exchange gave: the whole response, or a transport failure. A failure that struck once the
// status and headers had arrived still offers that response (status and headers whole, the body as far as
// it came), so that callers tell "no response arrived" from "a response arrived and its body could not be
// read whole". A caller that only asks ok() treats both as failures, never reading a partial body as whole.
class HttpResult {
public:
    HttpResult(HttpResponse response) : v_(std::move(response)) {}
    HttpResult(TransportError failure) : v_(Failed{std::move(failure), std::nullopt}) {}
    HttpResult(TransportError failure, HttpResponse partial) : v_(Failed{std::move(failure), std::move(partial)}) {}
    // A request refused before anything was sent (a bad header, the client shutting down).
    HttpResult(Error e) : v_(Failed{TransportError{std::move(e.text), TransportCause::other, false}, std::nullopt}) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    HttpResponse& value() & { return std::get<0>(v_); }
    const HttpResponse& value() const& { return std::get<0>(v_); }
    HttpResponse&& value() && { return std::get<0>(std::move(v_)); }
    HttpResponse& operator*() & { return value(); }
    const HttpResponse& operator*() const& { return value(); }
    HttpResponse* operator->() { return &value(); }
    const HttpResponse* operator->() const { return &value(); }

    const TransportError& failure() const { return std::get<1>(v_).failure; }
    const std::string& error() const { return failure().text; }
    // The response whose body broke off; nullptr when the call succeeded or no response arrived.
    const HttpResponse* partial() const {
        const auto* f = std::get_if<1>(&v_);
        return f && f->partial ? &*f->partial : nullptr;
    }
    // The response that arrived, whole or with a body that broke off; nullptr when none did.
    const HttpResponse* response() const { return ok() ? &value() : partial(); }
    // The body when it was read whole; a body that broke off reads as empty.
    std::string_view readable_body() const { return ok() ? std::string_view(value().body) : std::string_view(); }

private:
    struct Failed {
        TransportError failure;
        std::optional<HttpResponse> partial;
    };
    std::variant<HttpResponse, Failed> v_;
};

}  // namespace quindarex::tls
