// Whatever a JSON-RPC endpoint answers, the client's readers say what the answer held and nothing else: a
// call succeeds only on an answer without "error", a blockhash or a submitted signature is exactly the text of
// the answer, the balance readers keep only what the answer states, and every failure is one of the readers'
// own texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/transfer/rpc_client.hpp"
#include "commands/transfer/transfer_commands.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "fuzz/answer_client.hpp"
#include "fuzz/check.hpp"
#include "sdk/tx/submit.hpp"

using quindarex::fuzz::check;
namespace json = quindarex::json;
namespace tx = quindarex_sdk::tx;

namespace {

// The answer as the readers see it: lossy UTF-8, then the strict reader.
std::optional<nlohmann::json> answer_json(const std::string& body) {
    auto parsed = json::parse(quindarex::utf8_lossy(body));
    if (!parsed.ok()) return std::nullopt;
    // Converted so that the checks below compare the client's results with values held by the
    // second library.
    return json::to_nlohmann(*parsed);
}

// Gives nullptr when a step is missing or its container is no object; a member that holds JSON
// null is still found. The pointer leads into v, so v has to outlive it.
const nlohmann::json* at(const nlohmann::json& v, std::initializer_list<const char*> path) {
    const nlohmann::json* p = &v;
    for (const char* k : path) {
        if (!p->is_object() || !p->contains(k)) return nullptr;
        p = &(*p)[k];
    }
    return p;
}

}  // namespace

// Runs three client paths over one answer, each with a fresh client so that no request of one
// block reaches the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    auto answer = quindarex::fuzz::answer_from(quindarex::fuzz::as_text(data, size));
    auto expected = answer_json(answer.body);
    // The name alone decides: {"error":null} counts as an error answer and has to fail with "RPC
    // error: null".
    const bool has_error = expected && expected->is_object() && expected->contains("error");

    {
        quindarex::fuzz::AnswerClient client(answer);
        auto v = quindarex::fuzz::run(
            quindarex::transfer::rpc_request(client, "https://rpc.invalid", "getBalance", json::Value::array()));
        // The three cases are tried in this order because has_error and the comparison with
        // *expected mean something only once the body has parsed.
        if (!expected) {
            check(!v.ok() && v.error().starts_with("RPC response parse failed: "), "an unreadable answer was taken");
        } else if (has_error) {
            check(!v.ok() && v.error() == "RPC error: " + json::dump((*expected)["error"]),
                  "an error answer was taken");
        } else {
            check(v.ok() && json::to_nlohmann(*v) == *expected, "a readable answer was not handed back as it stood");
            // Held for its content, the answer writes as the second library writes it.
            check(v.ok() && json::dump(*v) == json::dump(*expected), "a readable answer was not held for its content");
        }
        if (v.ok()) {
            auto lamports = quindarex::transfer::lamports_from_balance_answer(*v);
            const nlohmann::json held = json::to_nlohmann(*v);
            const auto* value = at(held, {"result", "value"});
            // A 0 passes for any answer, as the reader may fall back to it. Another balance has to
            // be the stated integer: for a value of 5000 only 5000 or 0 pass.
            check(lamports == 0 || (value && value->is_number_integer() && value->get<std::uint64_t>() == lamports),
                  "a balance the answer does not state");
            auto tokens = quindarex::transfer::tokens_from_accounts_answer(*v);
            // Fewer tokens than listed accounts are allowed, since accounts with the amount "0"
            // have to be left out.
            check(tokens.empty() || (value && value->is_array() && tokens.size() <= value->size()),
                  "token accounts the answer does not list");
            for (const auto& t : tokens) check(t.amount != "0", "a token account without tokens is kept");
            quindarex::transfer::TokenBalancesResponse r{lamports, tokens};
            check(json::parse(quindarex::transfer::write_token_balances(r)).ok(), "the balances do not write as JSON");
        }
    }

    {
        quindarex::fuzz::AnswerClient client(answer);
        auto hash = quindarex::fuzz::run(quindarex::transfer::get_recent_blockhash(client, "https://rpc.invalid"));
        if (hash.ok()) {
            const auto* text = expected ? at(*expected, {"result", "value", "blockhash"}) : nullptr;
            // The hash is encoded back to base58 and compared with the text, so a decoding that
            // lost or changed a byte shows.
            check(!has_error && text && text->is_string() && hash->to_base58() == text->get<std::string>(),
                  "a blockhash that is not the answer's text");
        } else {
            const auto& e = hash.error();
            // These are the only failure texts accepted: those of the request itself, a missing
            // hash, and one that does not decode.
            check(e.starts_with("RPC ") || e == "Missing blockhash in response" || e.starts_with("Invalid blockhash: "),
                  "a failure text of no reader", e);
        }
    }

    {
        quindarex::fuzz::AnswerClient client(answer);
        auto sent =
            quindarex::fuzz::run(tx::send_transaction_b64(client, "https://rpc.invalid", "RPC", "AAAA", {}, true));
        // The status decides only in this block; the checks on rpc_request above expect the same
        // outcome at any status.
        const bool success = answer.status >= 200 && answer.status <= 299;
        if (sent.ok()) {
            const auto* result = expected ? at(*expected, {"result"}) : nullptr;
            check(success && !has_error && result && result->is_string() && result->get<std::string>() == sent.value(),
                  "a signature that is not the answer's text");
        } else {
            const auto& e = sent.error();
            check(!e.text().empty(), "an empty failure text");
            // A failed status outranks the body: with status 500 and an "error" member the failure
            // still has to be HttpStatus carrying 500.
            if (!success) {
                check(e.kind() == tx::TxSubmitError::Kind::HttpStatus && e.status() == answer.status,
                      "a failed status read as something else");
            }
        }
        // Works on the raw body, which may hold invalid UTF-8. Valid text passes utf8_lossy
        // unchanged, so a summary that kept a bad byte, or cut a character in half, would differ.
        auto summary = tx::summarize_body(answer.body);
        check(quindarex::utf8_lossy(summary) == summary, "the body summary is not UTF-8", summary);
    }
    return 0;
}
