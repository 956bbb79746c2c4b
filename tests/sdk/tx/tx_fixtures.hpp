#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/runtime.hpp"
#include "core/secret/keypair.hpp"
#include "tls/client.hpp"

namespace quindarex::test {

// Wire bytes written out by hand, independently of the codec under test.
struct WireBytes {
    std::vector<std::uint8_t> v;
    WireBytes& u8(std::initializer_list<int> bytes) {
        for (int b : bytes) v.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    WireBytes& fill(std::size_t n, std::uint8_t b) {
        v.insert(v.end(), n, b);
        return *this;
    }
    WireBytes& key(const Pubkey& k) {
        v.insert(v.end(), k.begin(), k.end());
        return *this;
    }
};

inline Keypair keypair_from_byte(std::uint8_t b) {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(b + i);
    return Keypair::from_seed(seed);
}

inline Pubkey key_of_byte(std::uint8_t b) {
    Pubkey k;
    k.fill(b);
    return k;
}

// Two required signers, the wallet second; slot 0 already carries the other signer's bytes (0xAA).
struct TwoSignerTx {
    std::vector<std::uint8_t> bytes;
    std::size_t message_offset = 0;
};

// Legacy: header (2,0,1), keys [other, wallet, K2, program], one instruction.
inline TwoSignerTx legacy_two_signer_tx(const Pubkey& other, const Pubkey& wallet) {
    WireBytes w;
    w.u8({0x02}).fill(64, 0xAA).fill(64, 0x00);
    std::size_t m = w.v.size();
    w.u8({0x02, 0x00, 0x01, 0x04}).key(other).key(wallet).key(key_of_byte(0x33)).key(key_of_byte(0x44));
    w.fill(32, 0x42);                                                          // recent blockhash
    w.u8({0x01, 0x03, 0x03, 0x00, 0x01, 0x02, 0x04, 0xDE, 0xAD, 0xBE, 0xEF});  // one instruction
    return {w.v, m};
}

// Version 0: header (2,1,1), four static keys, one instruction using a looked-up account, one table lookup.
inline TwoSignerTx v0_two_signer_tx(const Pubkey& other, const Pubkey& wallet) {
    WireBytes w;
    w.u8({0x02}).fill(64, 0xAA).fill(64, 0x00);
    std::size_t m = w.v.size();
    w.u8({0x80, 0x02, 0x01, 0x01, 0x04}).key(other).key(wallet).key(key_of_byte(0x33)).key(key_of_byte(0x44));
    w.fill(32, 0x42);
    w.u8({0x01, 0x03, 0x04, 0x00, 0x01, 0x02, 0x04, 0x02, 0xCA, 0xFE});
    w.u8({0x01}).key(key_of_byte(0x77)).u8({0x02, 0x05, 0x06, 0x01, 0x07});
    return {w.v, m};
}

// Generated with @solana/web3.js 1.x (a public reference implementation): a version-0 transaction
// whose payer A is signer 0 and B signer 1, with one address-table lookup; once signed by A only and
// once by both. The keypairs come from the seeds seed[i] = (s + 7 i) mod 256 with s = 1 (A) and 2 (B).
inline constexpr const char* kWeb3SignedByA =
    "Agu/lZyOvfOgjPgRljQoiJft3uOMdQxyYbq2S4slB6jOyfsSxUfTIn2fnzkFSUwmJKHJrrjWQRiEDoZjLDs5zwIAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAgAIBAQTkAwmYz9WtFyPBaflWqgueuGGbWZK9YSwq9Cjrx5+N8O1j"
    "Ew/uqEdB+ohRuT6t/5XrbNEduBn4ZQwSWbQRijD0dVxMuSVsp83ErP3Gz+7ahJAX5bn5UU6ZGRvWfgsNQnbRRndzTFtj2mKVcvPqubknur+DPCf/"
    "PaE78NcjKB6+Qu2MAsic1pNssiT2h5/X/VUVovYc/RYSFualA6FIAZ41AQMFAAECBAUKaGVsbG8gZXhpdAEe99rE0CWIqCJVZbHg787+3cT1n3su"
    "VUk/m08wfjR08gEAAQI=";
inline constexpr const char* kWeb3SignedByBoth =
    "Agu/lZyOvfOgjPgRljQoiJft3uOMdQxyYbq2S4slB6jOyfsSxUfTIn2fnzkFSUwmJKHJrrjWQRiEDoZjLDs5zwLlczyOuSWu8NPB595OIuLPCJRB"
    "WPkg/HKbi+BrDYLOeS9FtjgSAdsIq29V6jfH3SDQkzqQ0fZYuxL2iSayXLEHgAIBAQTkAwmYz9WtFyPBaflWqgueuGGbWZK9YSwq9Cjrx5+N8O1j"
    "Ew/uqEdB+ohRuT6t/5XrbNEduBn4ZQwSWbQRijD0dVxMuSVsp83ErP3Gz+7ahJAX5bn5UU6ZGRvWfgsNQnbRRndzTFtj2mKVcvPqubknur+DPCf/"
    "PaE78NcjKB6+Qu2MAsic1pNssiT2h5/X/VUVovYc/RYSFualA6FIAZ41AQMFAAECBAUKaGVsbG8gZXhpdAEe99rE0CWIqCJVZbHg787+3cT1n3su"
    "VUk/m08wfjR08gEAAQI=";

inline Keypair web3_keypair(std::uint8_t s) {
    std::uint8_t seed[32];
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(s + 7 * i);
    return Keypair::from_seed(seed);
}

// Runs a task to completion on a small runtime of its own.
template <class T>
T run_task(Task<T> task) {
    Runtime rt(2);
    std::optional<T> out;
    run_blocking(rt.executor(), [&]() -> Task<void> { out.emplace(co_await std::move(task)); }());
    rt.stop();
    return std::move(*out);
}

// An in-process HTTP client that records each request and answers from a script.
class ScriptedClient : public tls::HttpClient {
public:
    std::vector<tls::HttpRequest> requests;
    std::vector<tls::HttpResult> answers;  // answered in order; the last one repeats

    Task<tls::HttpResult> send(tls::HttpRequest request) override {
        requests.push_back(std::move(request));
        std::size_t i = std::min(requests.size() - 1, answers.size() - 1);
        co_return answers.at(i);
    }
};

inline tls::HttpResponse http_answer(long status, std::string body) {
    tls::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

}  // namespace quindarex::test
