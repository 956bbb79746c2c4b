// Whatever the maker's API answers to a trade request, the flow that signs and submits its transaction either
// refuses it with one of its own texts and submits nothing, or submits exactly the received transaction with
// only the wallet's signature slot written. A failed answer is logged once, into a log of the input's own that
// lives in memory alone: writing the process's log file on every failed answer would cost more than the flow.
// maker_tx_answer_fuzz.flags keeps libFuzzer's leak check off: the flow keeps memory across inputs that it
// still reaches (no leak is reported), and the check then scans the whole heap after every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "error_log/store.hpp"
#include "fuzz/answer_client.hpp"
#include "fuzz/base64_readers.hpp"
#include "fuzz/check.hpp"
#include "fuzz/signers.hpp"
#include "maker_tx/sign_confirm.hpp"

using quindarex::fuzz::check;
namespace tls = quindarex::tls;

namespace {

tls::HttpResponse ok_answer(std::string body) {
    tls::HttpResponse r;
    r.status = 200;
    r.body = std::move(body);
    return r;
}

bool own_failure_text(const std::string& e) {
    for (const char* prefix :
         {"Request failed (", "Failed to parse response: ", "Missing tx in response",
          "Decode tx: ", "Deserialize tx: ", "User pubkey not found in transaction", "Signer index out of bounds"}) {
        if (e.starts_with(prefix)) return true;
    }
    return false;
}

// The transaction text of a maker answer, as the flow reads it.
std::optional<std::string> answer_tx(const std::string& body) {
    auto parsed = quindarex::json::parse(quindarex::utf8_lossy(body));
    if (!parsed.ok() || !parsed->is_object()) return std::nullopt;
    const auto* tx = parsed->find("tx");
    if (!tx || !tx->is_string()) return std::nullopt;
    return tx->as_string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nothing should reach the disk; should anything, it goes to a folder of this run's own.
    static const std::string home =
        (std::filesystem::temp_directory_path() / ("qx-fuzz-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    const auto& wallet = quindarex::fuzz::wallets()[0];
    auto maker = quindarex::fuzz::answer_from(quindarex::fuzz::as_text(data, size));
    // Most inputs are taken for a success, so that the fuzzer spends its time on the transaction's checks.
    if (size > 0 && data[0] < 0xF0) maker.status = 200;
    quindarex::error_log::ErrorLogStore log;
    quindarex::fuzz::AnswerClient client(
        {maker, ok_answer(R"({"jsonrpc":"2.0","id":1,"result":"SIG"})"),
         ok_answer(R"({"jsonrpc":"2.0","id":1,"result":{"value":[{"err":null,"confirmationStatus":"confirmed"}]}})")});
    quindarex::maker_tx::FlowEnv env;
    env.client = &client;
    env.api_base = "https://api.invalid";
    env.timing = {std::chrono::milliseconds(0), std::chrono::milliseconds(1000)};
    env.log = &log;

    auto state = quindarex::make_shared_state(quindarex::AppConfig::default_config());
    state->unsafe_unlocked().unlocked_keypairs.emplace(
        wallet.pubkey_b58(), *quindarex::Keypair::from_bytes(std::span(wallet.secret_bytes().data(), 64)));

    auto result = quindarex::fuzz::run(
        quindarex::maker_tx::api_post_sign_confirm(*state, "key", "/v1/trade", "{}", wallet.pubkey_b58(), false, env));
    const auto logged = quindarex::fuzz::run(log.snapshot()).size();
    const bool failed_status = maker.status < 200 || maker.status > 299;
    check(logged == (failed_status ? 1u : 0u), "a failed answer not logged once, or a taken one logged",
          std::to_string(logged) + " entries");
    if (!result.ok()) {
        check(own_failure_text(result.error()), "a refusal with a text of no step", result.error());
        check(client.requests.size() == 1, "a refused transaction was submitted", result.error());
        return 0;
    }
    check(result.value() == "SIG", "the answer is not the submitted signature");
    check(maker.status >= 200 && maker.status <= 299, "a failed answer was taken");
    auto tx_text = answer_tx(maker.body);
    check(tx_text.has_value(), "an answer without a transaction was taken");
    auto received = quindarex::fuzz::base64_decode(*tx_text);
    check(received.ok(), "a transaction text that does not decode was taken");
    std::vector<std::uint8_t> expected;
    check(quindarex::fuzz::sign_in_place_checked(*received, wallet, expected).has_value(),
          "a transaction was signed that the in-place signer refuses");

    check(client.requests.size() >= 2, "nothing was submitted");
    auto submitted = nlohmann::json::parse(client.requests[1].body, nullptr, false);
    check(submitted.is_object() && submitted["params"].is_array() && submitted["params"][0].is_string(),
          "the submission carries no transaction", client.requests[1].body);
    check(submitted["params"][0].get<std::string>() == quindarex::fuzz::base64_encode(expected),
          "the submitted transaction is not the received one with the wallet's slot signed");
    return 0;
}
