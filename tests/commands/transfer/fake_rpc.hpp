/*
 * Answers a client's JSON-RPC posts from in-process state and lets a test inspect what was sent. A
 * request reaches answer() on the server's thread, which runs the method's hook, then looks for a
 * replaced body, and only then builds a default reply. One mutex guards the hooks, overrides and
 * submitted transactions shared with the test's thread, while the raw request log stays in the
 * server. The two free functions check one signature slot and build an unsigned transaction to be
 * signed.
 */
#pragma once

#include <sodium.h>

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/encoding/base64.hpp"
#include "sdk/tx/legacy_message.hpp"
#include "sdk/tx/versioned_transaction.hpp"
#include "tests/support/http_server.hpp"

namespace quindarex::test {

namespace tx = quindarex_sdk::tx;

// A loopback Solana JSON-RPC endpoint: a fixed blockhash, every submitted transaction kept and confirmed at
// once, and balance answers a test may replace per method.
class FakeRpc {
public:
    FakeRpc() {
        blockhash.bytes.fill(7);
        server.set_handler([this](const RecordedRequest& r) { return answer(r); });
    }

    std::string url() const { return server.url("/"); }

    // Replaces the whole answer body for a method.
    void set_answer(const std::string& method, std::string body, int status = 200) {
        std::lock_guard<std::mutex> l(m_);
        overrides_[method] = {std::move(body), status};
    }

    // Runs on the server's thread before a request of that method is answered (outside the fake's lock).
    void before_answer(const std::string& method, std::function<void()> hook) {
        std::lock_guard<std::mutex> l(m_);
        // Passing nullptr stores an empty function, which answer() skips, so this is also how a
        // hook is switched off.
        hooks_[method] = std::move(hook);
    }

    std::vector<tx::VersionedTransaction> submitted() const {
        std::lock_guard<std::mutex> l(m_);
        return submitted_;
    }
    // Reads the server's own log and takes no lock here, so a hook may call it while a request is
    // being answered. Bodies that are not JSON objects are passed over.
    std::vector<nlohmann::json> calls(const std::string& method) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : server.requests()) {
            auto j = nlohmann::json::parse(r.body, nullptr, false);
            if (j.is_object() && j.value("method", "") == method) out.push_back(j);
        }
        return out;
    }

    HttpServer server;
    tx::Hash blockhash;

private:
    static std::string result(const nlohmann::json& v) {
        return nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", v}}.dump();
    }

    ScriptedResponse answer(const RecordedRequest& r) {
        auto j = nlohmann::json::parse(r.body, nullptr, false);
        const std::string method = j.is_object() ? j.value("method", "") : "";
        // The hook is copied out under the lock and run after the lock is released, so a hook that
        // blocks or calls submitted() or set_answer() does not deadlock.
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> l(m_);
            if (auto it = hooks_.find(method); it != hooks_.end()) hook = it->second;
        }
        if (hook) hook();
        std::lock_guard<std::mutex> l(m_);
        // Overrides win over the built-in replies, so a replaced sendTransaction no longer adds to
        // submitted_.
        if (auto it = overrides_.find(method); it != overrides_.end()) {
            return ScriptedResponse::json(it->second.first, it->second.second);
        }
        if (method == "getLatestBlockhash") {
            return ScriptedResponse::json(
                result({{"context", {{"slot", 1}}},
                        {"value", {{"blockhash", blockhash.to_base58()}, {"lastValidBlockHeight", 100}}}}));
        }
        if (method == "sendTransaction") {
            auto bytes = quindarex::base64_decode(j["params"][0].get<std::string>());
            auto decoded = tx::VersionedTransaction::decode(*bytes);
            if (!decoded.ok()) return ScriptedResponse::json(R"({"jsonrpc":"2.0","id":1,"error":{"code":-1}})");
            // Only transactions that decode are kept, in order of arrival. The reply is the first
            // signature in Base58, so a test can compare the client's answer with the stored
            // transaction.
            submitted_.push_back(*decoded);
            return ScriptedResponse::json(result(decoded->signatures.at(0).to_base58()));
        }
        if (method == "getSignatureStatuses") {
            return ScriptedResponse::json(
                result({{"context", {{"slot", 2}}},
                        {"value", nlohmann::json::array({{{"confirmationStatus", "confirmed"}, {"err", nullptr}}})}}));
        }
        return ScriptedResponse::json(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"no"}})");
    }

    mutable std::mutex m_;
    std::map<std::string, std::pair<std::string, int>> overrides_;
    std::map<std::string, std::function<void()>> hooks_;
    std::vector<tx::VersionedTransaction> submitted_;
};

// Whether slot `index` of the transaction holds the key's valid signature over the message bytes.
inline bool signature_verifies(const tx::VersionedTransaction& t, std::size_t index, const tx::Address& key) {
    auto msg = t.message.serialize();
    // The index is checked before the slot is read, so a missing signature gives false and not an
    // out-of-range access.
    if (!msg.ok() || index >= t.signatures.size()) return false;
    return crypto_sign_verify_detached(t.signatures[index].data(), msg->data(), msg->size(), key.data()) == 0;
}

// A maker-style unsigned transaction that `wallet` must sign (slot 0), paying a transfer to `other`.
inline std::string unsigned_tx_b64(const tx::Address& wallet, const tx::Address& other) {
    tx::LegacyMessage m;
    m.body.header = {1, 0, 1};
    m.body.account_keys = {wallet, other, tx::Address{}};
    m.body.recent_blockhash.bytes.fill(9);
    // Program index 2 is the last key, and accounts 0 and 1 are wallet and other. The data is a
    // four-byte 2, then the amount 1 as eight little-endian bytes.
    m.body.instructions.push_back({2, {0, 1}, {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}});
    tx::VersionedTransaction t;
    // One slot to match the single required signature in the header; the wallet's signature
    // belongs there.
    t.signatures.resize(1);
    t.message.message = m;
    auto bytes = t.serialize();
    return quindarex::base64_encode(*bytes);
}

}  // namespace quindarex::test
