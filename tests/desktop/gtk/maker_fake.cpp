/*
 * Plays the web app for the desktop tests: a scripted server whose handler sends each request
 * through `answer`, which picks a reply by path and method. The code exchange succeeds only with
 * the code given at construction, and hands back the API key given with it. Buys and sells get a
 * 404 until a test supplies a transaction, which a mutex guards because requests may arrive while
 * the test sets it. Tests then use `wait_for` to see what the app sent.
 */
#include "tests/desktop/gtk/maker_fake.hpp"

#include <nlohmann/json.hpp>

namespace quindarex::test {

namespace {

// The page's origin is a custom scheme; the web app allows it, as the real one allows the app's.
ScriptedResponse with_cors(ScriptedResponse r, const RecordedRequest& req) {
    r.headers.emplace_back("Access-Control-Allow-Origin", req.header("origin").value_or("*"));
    r.headers.emplace_back("Vary", "Origin");
    return r;
}

}  // namespace

MakerFake::MakerFake(std::string code, std::string api_key) : code_(std::move(code)), api_key_(std::move(api_key)) {
    // The handler keeps `this`, so the object must stay at one address while the server can call
    // it.
    server_.set_handler([this](const RecordedRequest& r) { return answer(r); });
}

ScriptedResponse MakerFake::answer(const RecordedRequest& r) const {
    // Drops the query: "/a?b=1" is matched as "/a"; with no '?', find gives npos and the whole
    // target stays.
    const std::string path = r.target.substr(0, r.target.find('?'));
    if (path == kExchangePath && r.method == "OPTIONS") {
        ScriptedResponse pre;
        pre.status = 204;
        pre.headers = {{"Access-Control-Allow-Methods", "POST"},
                       {"Access-Control-Allow-Headers", "content-type"},
                       {"Access-Control-Max-Age", "60"}};
        return with_cors(pre, r);
    }
    if (path == kExchangePath && r.method == "POST") {
        // With exceptions off, malformed JSON yields a discarded value, which fails is_object()
        // and gets the 400.
        nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
        if (!body.is_object() || body.value("code", "") != code_ || body.value("code_verifier", "").empty()) {
            return with_cors(ScriptedResponse::json(R"({"error":"Invalid or expired code"})", 400), r);
        }
        return with_cors(ScriptedResponse::json(nlohmann::json{{"api_key", api_key_}}.dump()), r);
    }
    if (path == kRegisterPath && r.method == "POST") return ScriptedResponse::json(R"({"ok":true})");
    if (path == kSellPath && r.method == "POST") {
        std::lock_guard<std::mutex> l(m_);
        if (!sell_tx_b64_.empty()) return ScriptedResponse::json(nlohmann::json{{"tx", sell_tx_b64_}}.dump());
    }
    if (path == kBuyPath && r.method == "POST") {
        std::lock_guard<std::mutex> l(m_);
        if (!buy_tx_b64_.empty()) return ScriptedResponse::json(nlohmann::json{{"tx", buy_tx_b64_}}.dump());
    }
    return ScriptedResponse::json(R"({"error":"Not found"})", 404);
}

void MakerFake::answer_sells(std::string unsigned_tx_b64) {
    std::lock_guard<std::mutex> l(m_);
    sell_tx_b64_ = std::move(unsigned_tx_b64);
}

void MakerFake::answer_buys(std::string unsigned_tx_b64) {
    std::lock_guard<std::mutex> l(m_);
    buy_tx_b64_ = std::move(unsigned_tx_b64);
}

// Scanning starts at the first recorded request, so one that came before the call counts, and
// repeating a call finds the same match again.
std::optional<RecordedRequest> MakerFake::wait_for(const std::string& method, const std::string& path,
                                                   std::chrono::milliseconds timeout) {
    // Fixed once, so unrelated requests can't extend the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (std::size_t seen = 0;;) {
        auto reqs = server_.requests();
        for (; seen < reqs.size(); ++seen) {
            const auto& r = reqs[seen];
            if (r.method == method && r.target.substr(0, r.target.find('?')) == path) return r;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // After two non-matching requests `seen` is 2, so this waits for a third.
        if (left <= std::chrono::milliseconds(0)) return std::nullopt;
        // Wakes as soon as the next request lands.
        server_.wait_for_requests(seen + 1, left);
    }
}

}  // namespace quindarex::test
