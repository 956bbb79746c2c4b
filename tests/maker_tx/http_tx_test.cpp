/*
 * Follows a maker API answer all the way to a confirmed transaction: decoding and checking it,
 * signing the wallet's slot, submitting it and polling for its status, with URL redaction at the
 * end. Most end-to-end cases go through Flow, where a test sets the answers and the shared state,
 * calls run, and then reads what its loopback server recorded. Where a failure is also logged, the
 * returned text and the log entry are checked separately, since their wording can differ. The case
 * without an RPC URL uses a scripted client instead, so that requests for the default endpoint
 * stay inside the process.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/encoding/base64.hpp"
#include "core/json/write.hpp"
#include "maker_tx/confirm.hpp"
#include "maker_tx/redact.hpp"
#include "maker_tx/sign_confirm.hpp"
#include "maker_tx/tx_validate.hpp"
#include "platform/paths.hpp"
#include "tests/sdk/tx/tx_fixtures.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"
#include "tls/client_config.hpp"

namespace quindarex::maker_tx {
namespace {

using quindarex::base64_decode;
using quindarex::base64_encode;
using test::HttpServer;
using test::RecordedRequest;
using test::ScriptedResponse;

// The poll interval comes first, then the overall limit. 5 ms keeps the polling tests quick, and
// 2000 ms leaves a slow machine time to work through the scripted answers before a timeout would
// replace the expected result.
const ConfirmTiming kFast{std::chrono::milliseconds(5), std::chrono::milliseconds(2000)};

// Takes the product's TLS settings but ignores proxy variables, because a proxy set on the
// developer's machine could otherwise receive the requests meant for 127.0.0.1.
std::unique_ptr<tls::HttpClient> loopback_client() {
    auto cfg = tls::product_config();
    cfg.use_proxy_environment = false;
    return tls::make_client(cfg).value();
}

// The persisted error log, as the error-log module writes it after every addition.
nlohmann::json error_log_file() {
    auto dir = platform::app_support_dir();
    if (!dir) return nlohmann::json::array();
    std::ifstream in(*dir / "io.quindarex.app" / "error-log.json");
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, an absent or half-written file parses to a discarded value. That
    // is no array, so it reads as an empty log and find_log_entry simply tries again.
    auto v = nlohmann::json::parse(ss.str(), nullptr, false);
    return v.is_array() ? v : nlohmann::json::array();
}

// Waits for an entry with this message (background appends land a little later).
std::optional<nlohmann::json> find_log_entry(const std::string& message) {
    // 250 tries with 20 ms between them give a background append about five seconds to land. An
    // entry that is already there is returned without sleeping.
    for (int i = 0; i < 250; ++i) {
        for (const auto& e : error_log_file()) {
            if (e.value("message", "") == message) return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

TEST(DecodeAndValidate, FindsTheWalletsSlotOrSaysWhyNot) {
    auto other = test::keypair_from_byte(1), wallet = test::keypair_from_byte(2);
    auto fx = test::legacy_two_signer_tx(other.pubkey(), wallet.pubkey());
    const std::string b64 = base64_encode(fx.bytes);
    auto ok = decode_and_validate_tx(b64, wallet.pubkey_b58());
    ASSERT_TRUE(ok.ok()) << ok.error();
    // The fixture puts the other key in slot 0 and the wallet in slot 1. Serializing the decoded
    // transaction must give back the same bytes, so decoding loses nothing.
    EXPECT_EQ(ok->signer_index, 1u);
    EXPECT_EQ(ok->tx.serialize().value(), fx.bytes);

    // This key is found in the transaction, unlike that of keypair 9 below, but its position lies
    // beyond the signature slots. It therefore fails on the index and not on the lookup.
    const std::string third_key = quindarex_sdk::tx::Address::from(test::key_of_byte(0x33)).to_base58();
    auto trailing = fx.bytes;
    trailing.push_back(9);
    // Two slots, but the header asks for one signature: the wallet's key (the second) is no required signer.
    auto one_required = fx.bytes;
    // One count byte and two 64-byte signatures come first, so offset 129 is the first byte of the
    // message: the number of required signatures.
    one_required[1 + 2 * 64] = 1;
    // "AQ" fails in base64 for want of padding, while "AQ==" decodes to the single byte 1, a
    // promise of one signature with nothing after it. Thirty-two '1' characters and a '2' are 33
    // bytes in base58, one too many for a key. A wallet in both slots is refused and not resolved
    // to the first match.
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"AQ", wallet.pubkey_b58()}, "Decode tx: Invalid input length"},
        {{base64_encode(trailing), wallet.pubkey_b58()}, "Deserialize tx: 1 trailing bytes after the transaction"},
        {{"AQ==", wallet.pubkey_b58()}, "Deserialize tx: unexpected end of input reading signatures"},
        {{b64, "not-a-key"}, "Invalid wallet pubkey"},
        {{b64, std::string(32, '1') + "2"}, "Invalid wallet pubkey"},
        {{b64, test::keypair_from_byte(9).pubkey_b58()},
         "User pubkey not found in transaction \xE2\x80\x94 refusing to sign"},
        {{b64, third_key}, "Signer index out of bounds"},
        {{base64_encode(one_required), wallet.pubkey_b58()}, "Signer index out of bounds"},
        {{base64_encode(test::legacy_two_signer_tx(wallet.pubkey(), wallet.pubkey()).bytes), wallet.pubkey_b58()},
         "Wallet listed more than once among the transaction's signers \xE2\x80\x94 refusing to sign"},
    };
    for (const auto& [in, text] : cases) {
        auto r = decode_and_validate_tx(in.first, in.second);
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error(), text);
    }
}

TEST(ConfirmTransaction, PollsUntilConfirmed) {
    test::TempHome home;
    HttpServer srv;
    auto client = loopback_client();
    // The first three answers, an unknown signature, an RPC error and a 502 that is not JSON, all
    // count as "not known yet". None of them may end the polling or surface as an error.
    srv.push(ScriptedResponse::json(R"({"result":{"value":[null]}})"));
    srv.push(ScriptedResponse::json(R"({"error":{"code":-1,"message":"x"}})"));
    srv.push(ScriptedResponse::text("not json", 502));
    // A status of "processed" with a null err is enough to finish, so exactly four requests are
    // expected.
    srv.push(ScriptedResponse::json(R"({"result":{"value":[{"confirmationStatus":"processed","err":null}]}})"));
    auto r = test::run_task(confirm_transaction(*client, srv.url("/rpc"), "Sig1", kFast));
    ASSERT_TRUE(r.ok()) << r.error();
    auto reqs = srv.requests();
    ASSERT_EQ(reqs.size(), 4u);
    EXPECT_EQ(reqs[0].target, "/rpc");
    // The body is compared as text, so key order matters: the keys are written in alphabetical
    // order.
    EXPECT_EQ(reqs[0].body, R"({"id":1,"jsonrpc":"2.0","method":"getSignatureStatuses","params":[["Sig1"],)"
                            R"({"searchTransactionHistory":true}]})");
}

TEST(ConfirmTransaction, ReportsAFailureOnChainAndLogsIt) {
    test::TempHome home;
    HttpServer srv;
    auto client = loopback_client();
    srv.push(ScriptedResponse::json(R"({"result":{"value":[null]}})"));
    // A non-null err ends the polling at once, even though this status carries no
    // confirmationStatus.
    srv.push(ScriptedResponse::json(R"({"result":{"value":[{"err":{"InstructionError":[0,{"Custom":1}]}}]}})"));
    auto r = test::run_task(confirm_transaction(*client, srv.url("/"), "SigF", kFast));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), R"(Transaction failed on-chain: {"InstructionError":[0,{"Custom":1}]}. Signature: SigF)");
    // The log entry names the signature before the error, the returned text after it, so the two
    // strings have to be kept in step separately.
    auto entry = find_log_entry(R"(Transaction failed on-chain (SigF): {"InstructionError":[0,{"Custom":1}]})");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ((*entry)["source"], "tx");
    EXPECT_EQ((*entry)["code"], "tx_failed");
}

TEST(ConfirmTransaction, TimesOutWithTheTwoTexts) {
    test::TempHome home;
    HttpServer srv;
    auto client = loopback_client();
    // A handler is used here because the number of polls depends on the machine, and a fixed queue
    // of answers could run out.
    srv.set_handler([](const RecordedRequest&) { return ScriptedResponse::json(R"({"result":{"value":[null]}})"); });
    auto r = test::run_task(confirm_transaction(*client, srv.url("/"), "SigT",
                                                {std::chrono::milliseconds(30), std::chrono::milliseconds(600)}));
    ASSERT_FALSE(r.ok());
    // The limit in this test is 600 ms, yet both texts speak of 30 seconds: the figure is fixed
    // wording and does not come from the timing passed in.
    EXPECT_EQ(r.error(),
              "Transaction sent but not confirmed within 30 seconds. It may still complete \xE2\x80\x94 check your "
              "wallet. Signature: SigT");
    // Polls every 30 ms or so and notices the limit at the start of the poll after it: several polls, and never
    // more than the limit leaves room for (a loaded machine makes each poll late, never early).
    EXPECT_GE(srv.request_count(), 3u);
    // 600 / 30 + 1 is 21: with polls at least 30 ms apart, 21 of them already span the whole
    // limit.
    EXPECT_LE(srv.request_count(), 600u / 30u + 1u);
    auto entry = find_log_entry("Transaction sent but not confirmed within 30s. Signature: SigT");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ((*entry)["code"], "confirmation_timeout");
}

// One loopback server plays the maker's API (/v1/...) and the JSON-RPC node (/rpc, /fast).
struct Flow {
    // Members are built from top to bottom and destroyed in reverse. The home is therefore in
    // place before anything can write a log and outlasts the runtime, while fx needs both keypairs
    // and api_answer needs fx.
    test::TempHome home;
    // Outlives each run, so an error-log append left running in the background still lands.
    Runtime rt{2};
    HttpServer srv;
    std::unique_ptr<tls::HttpClient> client = loopback_client();
    Keypair other = test::keypair_from_byte(1);
    Keypair wallet = test::keypair_from_byte(2);
    test::TwoSignerTx fx = test::legacy_two_signer_tx(other.pubkey(), wallet.pubkey());
    SharedStatePtr state = make_shared_state(AppConfig{});
    FlowEnv env;
    // The default answers make a run succeed. A test replaces just the one it wants to see fail.
    ScriptedResponse api_answer = ScriptedResponse::json(nlohmann::json{{"tx", base64_encode(fx.bytes)}}.dump());
    ScriptedResponse send_answer = ScriptedResponse::json(R"({"jsonrpc":"2.0","result":"SigOK","id":1})");

    Flow() {
        // A borrowed pointer: the client member keeps ownership and has to live as long as env is
        // used.
        env.client = client.get();
        env.api_base = srv.url("");
        // Scheme and host with port lead the fast sender's request back to this server, where it
        // is recorded under /fast.
        env.hosts = {"http", "127.0.0.1:" + std::to_string(srv.port()), "unused.test"};
        env.timing = kFast;
        state->unsafe_unlocked().config.rpc_url = srv.url("/rpc");
        state->unsafe_unlocked().unlocked_keypairs.emplace(wallet.pubkey_b58(), wallet);
        // The handler holds this and reads the two answers when a request arrives, so a test can
        // change them between runs. Flow must stay where it was built, or the handler would point
        // at the old object.
        srv.set_handler([this](const RecordedRequest& r) {
            if (r.target.starts_with("/v1/")) return api_answer;
            // Submission and status query both go to /rpc, so the path cannot tell them apart and
            // the method name in the body decides.
            if (r.body.find("getSignatureStatuses") != std::string::npos) {
                return ScriptedResponse::json(R"({"result":{"value":[{"err":null}]}})");
            }
            return send_answer;
        });
    }

    Result<std::string> run(bool use_configured_target = false) {
        nlohmann::json body = {{"mint", "M"}, {"amount", 0.5}, {"input", "SOL"}};
        std::optional<Result<std::string>> out;
        // run_blocking drives a Task<void>, so a small coroutine stores the real result in out. It
        // takes the pointer and the task as parameters, which live in the coroutine frame, whereas
        // captures would stay in the closure object.
        run_blocking(rt.executor(),
                     [](std::optional<Result<std::string>>* out, Task<Result<std::string>> t) -> Task<void> {
                         out->emplace(co_await std::move(t));
                     }(&out, api_post_sign_confirm(*state, "key-1", "/v1/buy", json::dump(body), wallet.pubkey_b58(),
                                                   use_configured_target, env)));
        return std::move(*out);
    }

    // Keeps the order in which the requests were recorded. Matching by prefix means "/rpc" also
    // finds a target with a query, such as "/rpc?api-key=...".
    std::vector<RecordedRequest> requests_to(const std::string& prefix) const {
        std::vector<RecordedRequest> out;
        for (auto& r : srv.requests()) {
            if (r.target.starts_with(prefix)) out.push_back(r);
        }
        return out;
    }
};

TEST(ApiPostSignConfirm, SignsTheWalletSlotSubmitsAndConfirms) {
    Flow f;
    auto r = f.run();
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), "SigOK");

    auto api = f.requests_to("/v1/");
    ASSERT_EQ(api.size(), 1u);
    EXPECT_EQ(api[0].target, "/v1/buy");
    EXPECT_EQ(api[0].method, "POST");
    EXPECT_EQ(api[0].header("x-api-key").value_or(""), "key-1");
    // The body was built as mint, amount, input and arrives with its keys sorted.
    EXPECT_EQ(api[0].body, R"({"amount":0.5,"input":"SOL","mint":"M"})");

    auto rpc = f.requests_to("/rpc");
    // The first request is the submission and the second the status query, which is answered as
    // confirmed straight away.
    ASSERT_EQ(rpc.size(), 2u);
    auto sent = nlohmann::json::parse(rpc[0].body);
    EXPECT_EQ(sent["params"][1]["preflightCommitment"], "processed");
    auto bytes = base64_decode(sent["params"][0].get<std::string>()).value();
    ASSERT_EQ(bytes.size(), f.fx.bytes.size());
    // Slot 0 keeps the API's bytes, the message is unchanged, slot 1 verifies with the wallet key.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 65, f.fx.bytes.begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + 129, bytes.end(), f.fx.bytes.begin() + 129));
    EXPECT_EQ(crypto_sign_verify_detached(bytes.data() + 65, bytes.data() + 129, bytes.size() - 129,
                                          f.wallet.pubkey().data()),
              0);
}

TEST(ApiPostSignConfirm, UsesTheConfiguredTargetWhenAsked) {
    Flow f;
    f.state->unsafe_unlocked().config.send_mode = "helius_sender";
    auto r = f.run(true);
    ASSERT_TRUE(r.ok()) << r.error();
    // With the flag set, send_mode decides where the submission goes. Compare the astralane case
    // further down, where a clear flag leaves the mode without effect.
    ASSERT_EQ(f.requests_to("/fast").size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(f.requests_to("/fast")[0].body)["params"][1]["maxRetries"], 0);
    EXPECT_EQ(f.requests_to("/rpc").size(), 1u);  // the confirmation still asks the JSON-RPC node
}

// Plain HTTP to anything but this machine's literal names would carry the signed transaction and the answers
// that judge it in clear: every target choice, and the confirmation after a fast sender, refuses it first.
TEST(ApiPostSignConfirm, RefusesAnRpcUrlOutsideTheRuleBeforeAnythingIsSent) {
    struct Case {
        const char* send_mode;
        bool use_configured_target;
    } cases[] = {{"rpc", false}, {"rpc", true}, {"helius_sender", true}, {"astralane", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.send_mode) + (c.use_configured_target ? ", configured target" : ", JSON-RPC"));
        Flow f;
        auto& config = f.state->unsafe_unlocked().config;
        config.send_mode = c.send_mode;
        config.rpc_url = "http://0x7f000001:" + std::to_string(f.srv.port()) + "/rpc";
        auto r = f.run(c.use_configured_target);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "RPC URL must use HTTPS");
        // The maker's API is still asked once: the URL is refused after that answer and before the
        // submission.
        EXPECT_EQ(f.requests_to("/v1/").size(), 1u);
        EXPECT_TRUE(f.requests_to("/rpc").empty());
        EXPECT_TRUE(f.requests_to("/fast").empty());
    }
}

TEST(ApiPostSignConfirm, AnAstralaneRegionNamingAHostIsRefusedBeforeAnythingIsSent) {
    Flow f;
    auto& config = f.state->unsafe_unlocked().config;
    config.send_mode = "astralane";
    config.astralane_api_key = "astra-key";
    // Placed in front of the gateway's name, this region would itself become host and port, with
    // "/#" turning the rest into a fragment. The request would then come to this server and raise
    // the count below.
    config.astralane_region = "127.0.0.1:" + std::to_string(f.srv.port()) + "/#";
    auto r = f.run(true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Astralane region must be a single name of letters, digits and hyphens");
    EXPECT_EQ(f.srv.request_count(), 1u);  // the maker's API only
}

TEST(ConfirmTransaction, PollsOnlyAnRpcUrlTheRuleAccepts) {
    test::TempHome home;
    HttpServer srv;
    auto client = loopback_client();
    auto r = test::run_task(
        confirm_transaction(*client, "http://0x7f000001:" + std::to_string(srv.port()) + "/rpc", "SigX", kFast));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "RPC URL must use HTTPS");
    // confirm_transaction applies the URL rule itself, before its first poll, and does not rely on
    // its caller having done so.
    EXPECT_EQ(srv.request_count(), 0u);
}

TEST(ApiPostSignConfirm, ApiFailuresComeBackWithTheirTexts) {
    Flow f;
    f.api_answer = ScriptedResponse::json(R"({"error":"Insufficient balance"})", 400);
    auto r = f.run();
    EXPECT_EQ(r.error(), "Request failed (400 Bad Request): Insufficient balance");
    // The log entry starts with the API path where the returned text says "Request failed". It has
    // no code, and an absent key and a null are both accepted.
    auto entry = find_log_entry("/v1/buy failed (400 Bad Request): Insufficient balance");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ((*entry)["source"], "api");
    EXPECT_FALSE(entry->contains("code") && !(*entry)["code"].is_null());

    // A tx of the wrong type is treated like one that is absent.
    f.api_answer = ScriptedResponse::json(R"({"tx":5})");
    EXPECT_EQ(f.run().error(), "Missing tx in response");
    f.api_answer = ScriptedResponse::text("<html>");
    EXPECT_TRUE(f.run().error().starts_with("Failed to parse response: ")) << f.run().error();
    f.api_answer = ScriptedResponse::json(R"({"tx":"AQ"})");
    EXPECT_EQ(f.run().error(), "Decode tx: Invalid input length");
    // This covers all four runs above: none of the failures may lead to a submission.
    EXPECT_TRUE(f.requests_to("/rpc").empty());
}

TEST(ApiPostSignConfirm, ALockedWalletIsRefusedAfterTheApiAnswered) {
    Flow f;
    // Without the keypair there is nothing to sign with, and the run stops between the API's
    // answer and the submission.
    f.state->unsafe_unlocked().unlocked_keypairs.clear();
    EXPECT_EQ(f.run().error(), "Wallet not unlocked");
    EXPECT_EQ(f.requests_to("/v1/").size(), 1u);
    EXPECT_TRUE(f.requests_to("/rpc").empty());
}

TEST(ApiPostSignConfirm, ASubmissionFailureIsAnsweredAndLoggedInTheBackground) {
    Flow f;
    // The key sits in the query of the URL. Both expected texts are made of the status and the
    // body alone, so the URL does not appear in them.
    f.state->unsafe_unlocked().config.rpc_url = f.srv.url("/rpc?api-key=SECRETKEY");
    f.send_answer = ScriptedResponse::text("node overloaded", 503);
    auto r = f.run();
    EXPECT_EQ(r.error(), "Transaction submission failed: rpc http 503: node overloaded");
    auto entry = find_log_entry("Transaction submission failed: rpc http 503: node overloaded");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ((*entry)["source"], "tx");
    // One request means that the failed submission was neither repeated nor followed by a status
    // query.
    EXPECT_EQ(f.requests_to("/rpc").size(), 1u);
}

TEST(ApiPostSignConfirm, WithoutAnRpcUrlSubmitsAndConfirmsAtTheDefaultEndpoint) {
    test::TempHome home;
    auto other = test::keypair_from_byte(1), wallet = test::keypair_from_byte(2);
    auto fx = test::legacy_two_signer_tx(other.pubkey(), wallet.pubkey());
    SharedStatePtr state = make_shared_state(AppConfig{});
    state->unsafe_unlocked().config.send_mode = "astralane";  // ignored: the flag is clear
    state->unsafe_unlocked().unlocked_keypairs.emplace(wallet.pubkey_b58(), wallet);
    test::ScriptedClient client;
    // The pushed order has to match the order of the calls: maker's API, submission, status query.
    client.answers.push_back(test::http_answer(200, nlohmann::json{{"tx", base64_encode(fx.bytes)}}.dump()));
    client.answers.push_back(test::http_answer(200, R"({"result":"SigDefault"})"));
    client.answers.push_back(test::http_answer(200, R"({"result":{"value":[{"err":null}]}})"));
    FlowEnv env;
    env.client = &client;
    env.api_base = "https://api.test";
    env.timing = kFast;
    auto r = test::run_task(api_post_sign_confirm(*state, "k", "/v1/swap/swap", "{}", wallet.pubkey_b58(), false, env));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), "SigDefault");
    ASSERT_EQ(client.requests.size(), 3u);
    EXPECT_EQ(client.requests[0].url, "https://api.test/v1/swap/swap");
    EXPECT_EQ(client.requests[1].url, quindarex_sdk::tx::default_rpc_url());
    EXPECT_NE(client.requests[1].body.find("\"preflightCommitment\":\"processed\""), std::string::npos);
    EXPECT_EQ(client.requests[2].url, quindarex_sdk::tx::default_rpc_url());
    EXPECT_NE(client.requests[2].body.find("getSignatureStatuses"), std::string::npos);

    // A request that cannot be sent names the client's error and goes no further.
    test::ScriptedClient down;
    down.answers.push_back(err("Could not resolve host: api.test"));
    env.client = &down;
    auto failed =
        test::run_task(api_post_sign_confirm(*state, "k", "/v1/swap/swap", "{}", wallet.pubkey_b58(), false, env));
    EXPECT_EQ(failed.error(), "Request failed: Could not resolve host: api.test");
    EXPECT_EQ(down.requests.size(), 1u);
}

TEST(RedactUrls, DropsUserInfoQueryAndFragment) {
    // The closing parenthesis ends the URL, so the text after it survives. Scheme, host and path
    // are kept because they still tell which node failed.
    EXPECT_EQ(strip_url_secrets("error sending request for url (https://u:p@node.example/rpc?api-key=abc#x): boom"),
              "error sending request for url (https://node.example/rpc): boom");
    EXPECT_EQ(strip_url_secrets("plain text"), "plain text");
    // Several URLs in one text are handled separately, and a port stays because it is part of the
    // address.
    EXPECT_EQ(strip_url_secrets("a http://h:1?k=v b https://x/y"), "a http://h:1 b https://x/y");
}

}  // namespace
}  // namespace quindarex::maker_tx
