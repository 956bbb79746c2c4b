#include "sdk/tx/submit.hpp"

#include <cstdint>
#include <optional>

#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/plain_text.hpp"
#include "core/json/write.hpp"

namespace quindarex_sdk::tx {

std::string summarize_body(std::string_view text) { return quindarex::first_chars(quindarex::utf8_lossy(text), 220); }

std::string send_transaction_body(std::string_view signed_tx_b64, bool rpc_options) {
    // Written out whole rather than built as a document: the exit road sends this once per exit, and the text
    // is fixed but for the transaction.
    constexpr std::string_view head = R"({"id":1,"jsonrpc":"2.0","method":"sendTransaction","params":[)";
    const std::string_view tail =
        rpc_options
            ? R"(,{"encoding":"base64","maxRetries":3,"preflightCommitment":"processed","skipPreflight":true}]})"
            : R"(,{"encoding":"base64","maxRetries":0,"skipPreflight":true}]})";
    // Room for the whole text at once (a base64 transaction needs no escape): it is never moved while written.
    std::string body;
    body.reserve(head.size() + signed_tx_b64.size() + 2 + tail.size());
    body += head;
    quindarex::json::append_escaped(body, signed_tx_b64);
    body += tail;
    return body;
}

namespace {

// The signature of an answer that is an object with one string "result" and no "error"; none for any other
// answer, which the caller then reads in full.
const std::string* plain_signature(const quindarex::json::Value& v) {
    if (!v.is_object()) return nullptr;
    const quindarex::json::Value* result = nullptr;
    for (const auto& [key, value] : v.members()) {
        if (key == "error" || (key == "result" && result)) return nullptr;
        if (key == "result") result = &value;
    }
    return result && result->is_string() ? &result->as_string() : nullptr;
}

// The signature of the answer nearly every node gives, read without a tree: one object whose keys and string
// values are printable ASCII without escapes, whose other values are strings, integers, true, false or null,
// with one string "result" and no "error". None for any other text, which is then read in full; where this
// answers, that reading finds the same signature.
std::optional<std::string_view> plain_answer_signature(std::string_view t) {
    quindarex::json::PlainText in(t);
    // Any other member's value: a string, an integer, true, false or null. What follows a number must end it:
    // a fraction or an exponent fails the separator check after it.
    auto other_value = [&in] {
        std::string_view ignored;
        if (in.peek('"')) return in.plain_string(ignored);
        if (in.word("null") || in.word("true") || in.word("false")) return true;
        in.take('-');
        std::uint64_t ignored_digits = 0;
        return in.digits(ignored_digits);
    };
    std::optional<std::string_view> result;
    in.skip_ws();
    if (!in.take('{')) return std::nullopt;
    in.skip_ws();
    if (in.take('}')) return std::nullopt;
    while (true) {
        std::string_view key;
        in.skip_ws();
        if (!in.plain_string(key)) return std::nullopt;
        in.skip_ws();
        if (!in.take(':')) return std::nullopt;
        in.skip_ws();
        if (key == "error") return std::nullopt;
        if (key == "result") {
            std::string_view sig;
            if (result || !in.plain_string(sig)) return std::nullopt;
            result = sig;
        } else if (!other_value()) {
            return std::nullopt;
        }
        in.skip_ws();
        if (in.take('}')) break;
        if (!in.take(',')) return std::nullopt;
    }
    in.skip_ws();
    if (!in.at_end()) return std::nullopt;
    return result;
}

}  // namespace

std::string send_error_kind(const quindarex::tls::TransportError& error) {
    switch (error.cause) {
        case quindarex::tls::TransportCause::timeout:
            return "timeout";
        case quindarex::tls::TransportCause::connect:
            return "connect";
        case quindarex::tls::TransportCause::other:
            break;
    }
    return "send";
}

std::string read_error_kind(const quindarex::tls::TransportError& error) {
    return error.cause == quindarex::tls::TransportCause::timeout ? "timeout" : "read";
}

quindarex::Task<SubmitResult<std::string>> send_transaction_b64_to(quindarex::tls::HttpClient& client,
                                                                   const SendTarget& target, std::string signed_tx_b64,
                                                                   const SendHosts& hosts) {
    // Not a coroutine: the target is read now, so a task started later never reaches back into it.
    return send_transaction_b64(client, target.endpoint(hosts), std::string(target.label()), std::move(signed_tx_b64),
                                target.extra_headers(), target.uses_rpc_options());
}

quindarex::Task<SubmitResult<std::string>> send_transaction_b64(
    quindarex::tls::HttpClient& client, std::string endpoint, std::string label, std::string signed_tx_b64,
    std::vector<std::pair<std::string, std::string>> extra_headers, bool rpc_options) {
    quindarex::tls::HttpRequest req;
    req.method = "POST";
    req.url = std::move(endpoint);
    req.headers.emplace_back("content-type", "application/json");
    for (auto& h : extra_headers) req.headers.push_back(std::move(h));
    req.body = send_transaction_body(signed_tx_b64, rpc_options);

    auto sent = co_await client.send(std::move(req));
    if (!sent.ok()) {
        // Once the status and headers are in, the request went out: what failed is reading the body, so a
        // response of any status whose body cannot be read whole ends here too.
        const auto& f = sent.failure();
        if (f.head_arrived) co_return TxSubmitError::response_read(label, read_error_kind(f), f.text);
        co_return TxSubmitError::request_send(label, send_error_kind(f), f.text);
    }
    const auto& resp = sent.value();
    if (resp.status >= 200 && resp.status <= 299) {
        if (auto signature = plain_answer_signature(resp.body)) co_return std::string(*signature);
    }
    std::string body = quindarex::utf8_lossy(resp.body);
    if (resp.status < 200 || resp.status > 299) {
        co_return TxSubmitError::http_status(label, static_cast<std::uint16_t>(resp.status), summarize_body(body));
    }
    auto parsed = quindarex::json::parse(body);
    if (!parsed.ok()) co_return TxSubmitError::decode_response(label, parsed.error(), summarize_body(body));
    if (const std::string* signature = plain_signature(parsed.value())) co_return *signature;
    nlohmann::json v = quindarex::json::to_nlohmann(parsed.value());
    if (v.is_object()) {
        if (auto it = v.find("error"); it != v.end())
            co_return TxSubmitError::rpc_error(label, quindarex::json::dump(*it));
        auto result = v.find("result");
        if (result == v.end()) co_return TxSubmitError::missing_signature(label, quindarex::json::dump(v));
        if (!result->is_string()) co_return TxSubmitError::missing_signature(label, quindarex::json::dump(*result));
        co_return result->get<std::string>();
    }
    co_return TxSubmitError::missing_signature(label, quindarex::json::dump(v));
}

}  // namespace quindarex_sdk::tx
