/*
 * Drives the host program as a separate headless process against local fakes of the stream
 * service, the HTTP API and the RPC node, and judges it by the event lines it writes and the
 * requests the fakes record. A test calls configure for an unlocked wallet, connects, then pushes
 * frames into the outbox, which the stream script passes on to the host. Where two operations must
 * overlap, a fake's hook holds its answer on the shared mutex and condition variable until release
 * is set. Events are polled from the host's output, so a check that something did not happen comes
 * after waiting for something later.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/encoding/base64.hpp"
#include "core/secret/keypair.hpp"
#include "tests/commands/transfer/fake_rpc.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/stream_fake.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
// The JSON library's name stays in this file: where the test programs' sources are joined, it would clash with
// the toolkit's json namespace in the files after it.
namespace exit_host_test {
namespace {

using nlohmann::json;
namespace tx = quindarex_sdk::tx;

// The raw bytes of an unsigned version-0 transaction with two required signers: `first`, then `second`.
std::vector<std::uint8_t> unsigned_v0_two_signers(const tx::Address& first, const tx::Address& second) {
    std::vector<std::uint8_t> b;
    // The signature count. Each slot takes 64 bytes, so the second signer's slot starts at byte 65
    // and the message at byte 129, offsets that the signing test uses.
    b.push_back(2);
    b.insert(b.end(), 128, 0);  // two empty signature slots
    b.push_back(0x80);          // version 0
    // The message header: two required signers, none of them read-only, and one read-only key that
    // does not sign. It has to agree with the three keys that follow.
    b.insert(b.end(), {2, 0, 1});
    b.push_back(3);
    // Key order decides the signature slots: the first key signs slot 0 and the second slot 1, so
    // a wallet passed as `second` must leave slot 0 alone.
    b.insert(b.end(), first.data(), first.data() + 32);
    b.insert(b.end(), second.data(), second.data() + 32);
    b.insert(b.end(), 32, 0);  // the system program
    b.insert(b.end(), 32, 9);  // recent blockhash
    b.push_back(1);
    // One instruction of 17 bytes: program index 2, two accounts with indexes 0 and 1, a data
    // length of 12, then those 12 bytes.
    b.insert(b.end(), {2, 2, 0, 1, 12, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    b.push_back(0);  // no address table lookups
    return b;
}

class ExitHost : public ::testing::Test {
protected:
    test::TempHome home;
    test::HttpServer api;
    test::FakeRpc rpc;
    test::FakeStreamServer stream{nullptr};
    test::FrameQueue outbox;
    // A JSON-RPC answer held back until the test lets it go (or the test ends).
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m. A hook sets submitting or selling once its request has arrived, and then waits
    // for release. Nothing sets release back to false, so after it is set later requests pass
    // straight through.
    bool submitting = false, selling = false, release = false;
    int submissions = 0;  // sendTransaction requests that reached the hook
    std::unique_ptr<test::HeadlessProcess> host;

    void SetUp() override {
        stream.set_default_script([this](test::FakeStreamConnection& c) {
            // Waits for the client's first text frame before greeting it, and gives up if none
            // comes.
            if (!c.read_text()) return;
            c.send_text(test::FakeStreamServer::hello_ok_text());
            while (auto frame = outbox.take()) c.send_text(*frame);
            c.read_until_closed();
        });
        const auto endpoints = home.path() / "endpoints.json";
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before the host starts and can read it.
        std::ofstream(endpoints) << json{{"stream_url", stream.url()}}.dump();
        // Home and data directories point into the temporary home, which keeps the host away from
        // the settings and wallets of whoever runs the tests.
        host = std::make_unique<test::HeadlessProcess>(std::vector<std::string>{
            "HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "share").string(),
            "QUINDAREX_API_BASE=" + api.url(), "QUINDAREX_ENDPOINTS=" + endpoints.string()});
    }
    void TearDown() override {
        {
            // A hook may still be waiting when a test ends early on a failed assertion. Setting
            // the flag under the mutex means the hook can't miss the notice between testing the
            // flag and going to sleep.
            std::lock_guard<std::mutex> l(m);
            release = true;
            cv.notify_all();
        }
        outbox.close();
        // The host is stopped while the servers it talks to still exist; they are members and go
        // only after TearDown.
        host.reset();
    }

    std::string configure() {
        const std::string wallet =
            host->call("generate_wallet", {{"passphrase", "correct horse"}})["ok"].get<std::string>();
        // The config is read, changed and saved whole, so the fields not named here keep the
        // values the host gave. Send mode "rpc" together with the fake's URL makes exit
        // transactions arrive at the fake node.
        json cfg = host->call("get_config")["ok"];
        cfg["api_key"] = "stream-key";
        cfg["rpc_url"] = rpc.url();
        cfg["send_mode"] = "rpc";
        cfg["wallet_pubkeys"] = json::array({wallet});
        EXPECT_TRUE(host->call("save_config", {{"config", cfg}}).contains("ok"));
        return wallet;
    }

    // The payload of the n-th (from 0) event of that name, waiting for it a bounded while.
    std::optional<json> event(const std::string& name, std::size_t n = 0) {
        // At least ten seconds in all: 1000 passes with 10 ms between them. Each pass starts again
        // at the first line, so n counts from the start of the host and not from the previous
        // call.
        for (int i = 0; i < 1000; ++i) {
            std::size_t seen = 0;
            for (const auto& line : host->lines()) {
                auto j = json::parse(line, nullptr, false);
                // Parsing without exceptions turns a line that isn't JSON into a discarded value,
                // which is no object and is passed over. The short circuit keeps seen for events
                // of this name: with n = 1 the first match compares 0 and raises seen, the second
                // matches and returns.
                if (j.is_object() && j.value("event", "") == name && seen++ == n) return j["payload"];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    // The payload of the n-th event of that name exactly as the host wrote it (member order kept).
    std::optional<std::string> raw_event(const std::string& name, std::size_t n = 0) {
        // Does the waiting; once it succeeds the line is there, and the scan below needs no loop
        // of its own. The parsed form can't serve for the result because the JSON library sorts
        // object members.
        if (!event(name, n)) return std::nullopt;
        const std::string head = R"({"event":")" + name + R"(","payload":)";
        std::size_t seen = 0;
        for (const auto& line : host->lines()) {
            // Cuts off the head and the envelope's closing brace. For
            // {"event":"x","payload":{"a":1}} the head is 23 of 31 characters, so 31 - 23 - 1 = 7
            // remain: {"a":1}.
            if (line.rfind(head, 0) == 0 && seen++ == n) return line.substr(head.size(), line.size() - head.size() - 1);
        }
        return std::nullopt;
    }
    // Counts what has been written so far and does not wait. A result of zero means something only
    // after the caller has waited for a step that would have come later.
    std::size_t count_events(const std::string& name) {
        std::size_t seen = 0;
        for (const auto& line : host->lines()) {
            auto j = json::parse(line, nullptr, false);
            if (j.is_object() && j.value("event", "") == name) ++seen;
        }
        return seen;
    }
};

// The %W stands for the wallet, which is generated anew for each test; fill puts it in.
const std::string kOpened =
    R"({"type":"position_opened","position_id":41,"wallet_pubkey":"%W","mint":"MintXbonk","token_account":"TA1",)"
    R"("tokens":5000,"entry_quote_units":100000000,"slot":7})";

std::string fill(std::string text, const std::string& wallet) {
    // The search starts over at the front after each replacement. It ends because a base58 address
    // holds no percent sign.
    for (auto at = text.find("%W"); at != std::string::npos; at = text.find("%W")) text.replace(at, 2, wallet);
    return text;
}

// An exit signal for position 41 of `wallet`; `at` tells signals apart.
std::string exit_frame(const std::string& wallet, const std::string& tx_b64, int at) {
    // Asks to sell 2500 of the 5000 tokens at level 1, values that later checks look for in the
    // event. The base64 text goes in unescaped, as its alphabet has neither quotes nor
    // backslashes.
    return R"({"type":"exit_signal_with_tx","session_id":7,"position_id":41,"wallet_pubkey":")" + wallet +
           R"(","mint":"MintXbonk","token_account":"TA1","position_tokens":5000,"profit_units":-250,)"
           R"("reason":"stop_loss","triggered_at_ms":)" +
           std::to_string(at) + R"(,"unsigned_tx_b64":")" + tx_b64 + R"(","sell_tokens":2500,"level_index":1})";
}

// The error-log entries of that source, oldest first.
std::vector<json> log_entries(test::HeadlessProcess& host, const std::string& source) {
    std::vector<json> out;
    // The answer is given a name before the loop: ranging over an element of a temporary would
    // leave the loop with a destroyed object.
    const json log = host.call("get_error_log");
    for (const auto& e : log["ok"]) {
        if (e.value("source", "") == source) out.push_back(e);
    }
    return out;
}

TEST_F(ExitHost, ConnectTracksAPositionAndSignsItsExitInPlace) {
    const std::string wallet = configure();
    const auto wallet_key = *tx::Address::from_base58(wallet);
    const json connected = host->call("connect_stream");
    ASSERT_TRUE(connected.contains("ok")) << connected.dump();
    EXPECT_TRUE(connected["ok"].is_null());

    // One registration by proof of the wallet's key, keys sorted.
    ASSERT_GE(api.request_count(), 1u);
    // Read without waiting: the registration must have reached the API by the time connect_stream
    // answers.
    const auto reg = api.requests().at(0);
    EXPECT_EQ(reg.target, "/v1/wallets/register");
    EXPECT_EQ(reg.header("x-api-key"), "stream-key");
    const json reg_body = json::parse(reg.body);
    EXPECT_EQ(reg_body["wallet_pubkey"], wallet);
    // Index 1 is directly after the opening brace, so "message" is the first key. The parsed body
    // could not show this, having been sorted anyway.
    EXPECT_EQ(reg.body.find("\"message\""), 1u);

    outbox.push(fill(kOpened, wallet));
    auto opened = event("position-opened");
    ASSERT_TRUE(opened);
    EXPECT_EQ((*opened)["position_id"], 41);
    // Neither the launch platform nor the quote asset is in the frame that was pushed; the host
    // has to supply both.
    EXPECT_EQ((*opened)["launch_platform"], "bonk_fun");
    EXPECT_EQ((*opened)["quote_asset"], "SOL");

    // The figures fit the opened position: an entry of 100000000 units less 250 gives proceeds of
    // 99999750.
    outbox.push(R"({"type":"pnl_update","position_id":41,"profit_units":-250,"proceeds_units":99999750,)"
                R"("server_time_ms":1700000000123})");
    auto pnl = event("pnl-update");
    ASSERT_TRUE(pnl);
    EXPECT_EQ((*pnl)["position_id"], 41);
    const json positions = host->call("get_positions")["ok"];
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0]["current_profit_units"], -250);
    EXPECT_EQ(positions[0]["pnl_history"],
              json::parse(R"([{"time_ms":1700000000123,"profit_units":-250,"proceeds_units":99999750}])"));

    // The wallet is the second signer: only its slot may change.
    const Keypair other = Keypair::generate();
    const auto unsigned_bytes = unsigned_v0_two_signers(tx::Address::from(other.pubkey()), wallet_key);
    const std::string unsigned_b64 = base64_encode(unsigned_bytes);
    outbox.push(R"({"type":"exit_signal_with_tx","session_id":7,"position_id":41,"wallet_pubkey":")" + wallet +
                R"(","mint":"MintXbonk","token_account":"TA1","position_tokens":5000,"profit_units":-250,)"
                R"("reason":"stop_loss","triggered_at_ms":5,"unsigned_tx_b64":")" +
                unsigned_b64 + R"("})");
    auto exit = event("exit-signal");
    ASSERT_TRUE(exit);
    // No wait is needed here: the exit-signal event carries the transaction's signature, so the
    // submission has come before it.
    const auto sends = rpc.calls("sendTransaction");
    ASSERT_EQ(sends.size(), 1u);
    const auto sent = *base64_decode(sends[0]["params"][0].get<std::string>());
    ASSERT_EQ(sent.size(), unsigned_bytes.size());
    const std::size_t slot = 1 + 64, msg_at = 1 + 128;
    // The first 65 bytes are the signature count and the other signer's slot, which must still be
    // empty for that signer to fill.
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + slot, unsigned_bytes.begin()));
    // The message must be byte for byte what was received, since a signature by the other signer
    // covers exactly these bytes.
    EXPECT_TRUE(std::equal(sent.begin() + msg_at, sent.end(), unsigned_bytes.begin() + msg_at));
    // An Ed25519 check with the wallet's address as public key. The signed text is the message
    // from byte 129 on, without the count and the slots.
    EXPECT_EQ(
        crypto_sign_verify_detached(sent.data() + slot, sent.data() + msg_at, sent.size() - msg_at, wallet_key.data()),
        0);
    EXPECT_EQ((*exit)["position_id"], 41);
    EXPECT_EQ((*exit)["reason"], "stop_loss");
    EXPECT_TRUE((*exit).contains("tx_signature")) << exit->dump();
    EXPECT_EQ(count_events("exit-signal-failed"), 0u);

    outbox.push(fill(R"({"type":"position_closed","position_id":41,"wallet_pubkey":"%W","mint":"MintXbonk",)"
                     R"("reason":"stop_loss","slot":9})",
                     wallet));
    auto closed = event("position-closed");
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)["position_id"], 41);
    EXPECT_TRUE(host->call("get_positions")["ok"].empty());

    // The user's disconnect ends the session without a "stream-disconnected": not even once its connection
    // has closed, by which time a task ending by itself would have announced it.
    outbox.close();
    EXPECT_TRUE(host->call("disconnect_stream")["ok"].is_null());
    EXPECT_EQ(host->call("request_exit_signal", {{"positionId", 41}})["err"], "Stream not connected");
    EXPECT_TRUE(stream.wait_for_closes(1));
    EXPECT_EQ(count_events("stream-disconnected"), 0u);
}

TEST_F(ExitHost, AnExitForALockedWalletFailsWithBothEventsAndALogEntry) {
    const std::string wallet = configure();
    ASSERT_TRUE(host->call("connect_stream")["ok"].is_null());
    outbox.push(fill(kOpened, wallet));
    ASSERT_TRUE(event("position-opened"));
    // A signal for a wallet this app holds no key of.
    const std::string stranger = tx::Address::from(Keypair::generate().pubkey()).to_base58();
    // The position is the tracked one but the wallet is not the host's. The log entry expected
    // below names the missing key, so the lookup fails before the one-byte transaction matters.
    outbox.push(R"({"type":"exit_signal_with_tx","session_id":7,"position_id":41,"wallet_pubkey":")" + stranger +
                R"(","mint":"MintXbonk","token_account":"TA1","position_tokens":5000,"profit_units":1,)"
                R"("reason":"take_profit","triggered_at_ms":5,"unsigned_tx_b64":"AA=="})");
    auto exit = event("exit-signal");
    ASSERT_TRUE(exit);
    // The exit is announced even when it could not be signed, but without a signature; the failure
    // follows as an event of its own.
    EXPECT_FALSE(exit->contains("tx_signature"));
    auto failed = event("exit-signal-failed");
    ASSERT_TRUE(failed);
    EXPECT_EQ((*failed)["error"], "Transaction could not be signed or submitted");
    EXPECT_TRUE(rpc.calls("sendTransaction").empty());
    bool logged = false;
    const json log = host->call("get_error_log")["ok"];
    for (const auto& e : log) {
        if (e["source"] == "tx" &&
            e["message"] == "No keypair found for wallet " + stranger + " \u2014 cannot sign exit tx")
            logged = true;
    }
    EXPECT_TRUE(logged) << log.dump();

    // The position is free again: a second signal is executed (and fails the same way), not skipped.
    outbox.push(R"({"type":"exit_signal_with_tx","session_id":7,"position_id":41,"wallet_pubkey":")" + stranger +
                R"(","mint":"MintXbonk","token_account":"TA1","position_tokens":5000,"profit_units":1,)"
                R"("reason":"take_profit","triggered_at_ms":6,"unsigned_tx_b64":"AA=="})");
    EXPECT_TRUE(event("exit-signal-failed", 1));
}

TEST_F(ExitHost, LockingStopsTheStreamSilently) {
    configure();
    ASSERT_TRUE(host->call("connect_stream")["ok"].is_null());
    outbox.close();  // the fake now only reads, so it sees the client's close
    host->call("lock_wallet");
    EXPECT_TRUE(stream.wait_for_closes(1));
    EXPECT_EQ(host->call("connect_stream")["err"], "Wallets not unlocked");
    EXPECT_EQ(count_events("stream-disconnected"), 0u);
}

TEST_F(ExitHost, AnExitCutShortByDisconnectNeverBlocksALaterManualSell) {
    const std::string wallet = configure();
    const auto wallet_key = *tx::Address::from_base58(wallet);
    // Runs while the host waits for its answer. Waiting on the condition variable gives up the
    // mutex, so the test can take it, see submitting and later set release.
    rpc.before_answer("sendTransaction", [&] {
        std::unique_lock<std::mutex> l(m);
        submitting = true;
        cv.notify_all();
        cv.wait(l, [&] { return release; });
    });
    ASSERT_TRUE(host->call("connect_stream")["ok"].is_null());
    outbox.push(fill(kOpened, wallet));
    ASSERT_TRUE(event("position-opened"));
    const Keypair other = Keypair::generate();
    const std::string tx_b64 = base64_encode(unsigned_v0_two_signers(tx::Address::from(other.pubkey()), wallet_key));
    outbox.push(R"({"type":"exit_signal_with_tx","session_id":7,"position_id":41,"wallet_pubkey":")" + wallet +
                R"(","mint":"MintXbonk","token_account":"TA1","position_tokens":5000,"profit_units":1,)"
                R"("reason":"take_profit","triggered_at_ms":5,"unsigned_tx_b64":")" +
                tx_b64 + R"("})");
    {
        std::unique_lock<std::mutex> l(m);
        // The predicate is tested before sleeping, so a notice sent before this point isn't lost.
        // The limit turns a submission that never arrives into a failure instead of a hang.
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return submitting; }));
    }
    // While the exit's submission is under way the position is taken.
    EXPECT_EQ(host->call("partial_sell", {{"positionId", 41}, {"pct", 50}})["err"],
              "Sell already in progress for this position");
    // The submission is still held at this point, so disconnect_stream must answer without waiting
    // for it to finish.
    EXPECT_TRUE(host->call("disconnect_stream")["ok"].is_null());
    {
        std::lock_guard<std::mutex> l(m);
        release = true;
        cv.notify_all();
    }
    std::string last;
    // The position is let go some time after the held answer is released, hence up to 200 tries,
    // 10 ms apart. The loop accepts whatever other answer comes, even an error: what is tested is
    // that the position is no longer taken.
    for (int i = 0; i < 200; ++i) {
        const json a = host->call("partial_sell", {{"positionId", 41}, {"pct", 50}});
        last = a.dump();
        if (a.value("err", "") != "Sell already in progress for this position") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(last.find("already in progress"), std::string::npos) << last;
    // An exit cut short by the disconnect is not announced, although its transaction did reach the
    // node.
    EXPECT_EQ(count_events("exit-signal"), 0u);
    EXPECT_EQ(count_events("stream-disconnected"), 0u);
}

TEST_F(ExitHost, AnExitDuringAManualSaleIsSkippedAndRunsOnceTheSaleHasEnded) {
    const std::string wallet = configure();
    const auto wallet_key = *tx::Address::from_base58(wallet);
    // The manual sale hangs at the maker's API until the test lets it fail.
    api.set_handler([&](const test::RecordedRequest& r) {
        // Registrations made by connect_stream come to this same handler and must be answered at
        // once, or the connection would never be set up.
        if (r.target != "/v1/sell") return test::ScriptedResponse::json("{}");
        std::unique_lock<std::mutex> l(m);
        selling = true;
        cv.notify_all();
        cv.wait(l, [&] { return release; });
        return test::ScriptedResponse::json(R"({"error":"route unavailable"})", 503);
    });
    ASSERT_TRUE(host->call("connect_stream")["ok"].is_null());
    outbox.push(fill(kOpened, wallet));
    ASSERT_TRUE(event("position-opened"));
    // Sent without waiting for the answer; a blocking call would not return, because the answer
    // depends on the release further down.
    const auto sale = host->send("partial_sell", {{"positionId", 41}, {"pct", 50}});
    {
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return selling; }));
    }

    const Keypair other = Keypair::generate();
    const std::string tx_b64 = base64_encode(unsigned_v0_two_signers(tx::Address::from(other.pubkey()), wallet_key));
    outbox.push(exit_frame(wallet, tx_b64, 5));
    // A later message of the same lane: once it is through, the signal has been handled.
    std::string second = fill(kOpened, wallet);
    // The first "41" in the text is the position id, which comes before the wallet, so digits in a
    // random address can't be hit instead.
    second.replace(second.find("41"), 2, "42");
    second.replace(second.find("TA1"), 3, "TA2");
    outbox.push(second);
    ASSERT_TRUE(event("position-opened", 1));
    EXPECT_EQ(count_events("exit-signal"), 0u);
    EXPECT_EQ(count_events("exit-signal-failed"), 0u);
    EXPECT_TRUE(rpc.calls("sendTransaction").empty());

    {
        std::lock_guard<std::mutex> l(m);
        release = true;
        cv.notify_all();
    }
    // Waiting for the sale's own answer makes sure it has ended before the next signal is pushed;
    // otherwise that one could be skipped too.
    const auto sold = host->wait_answer(sale);
    ASSERT_TRUE(sold);
    EXPECT_TRUE(sold->contains("err")) << sold->dump();
    EXPECT_TRUE(log_entries(*host, "tx").empty()) << "a skipped signal writes no error-log entry";

    // The sale has let go of the position: the next signal is executed.
    outbox.push(exit_frame(wallet, tx_b64, 6));
    auto exit = event("exit-signal");
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->contains("tx_signature")) << exit->dump();
    // One submission in total: the skipped signal was dropped, not kept and sent after the sale.
    EXPECT_EQ(rpc.calls("sendTransaction").size(), 1u);
    EXPECT_EQ(count_events("exit-signal-failed"), 0u);
}

TEST_F(ExitHost, ASecondExitOfAPositionArrivingDuringTheFirstsSubmissionIsSentAfterIt) {
    const std::string wallet = configure();
    const auto wallet_key = *tx::Address::from_base58(wallet);
    // Only the first submission hangs, until the test lets it go.
    rpc.before_answer("sendTransaction", [&] {
        std::unique_lock<std::mutex> l(m);
        // The counter is raised under the mutex. The first submission sees 0 and goes on to wait;
        // the second sees 1 and is answered at once.
        if (submissions++ > 0) return;
        submitting = true;
        cv.notify_all();
        cv.wait(l, [&] { return release; });
    });
    ASSERT_TRUE(host->call("connect_stream")["ok"].is_null());
    outbox.push(fill(kOpened, wallet));
    ASSERT_TRUE(event("position-opened"));
    const Keypair other = Keypair::generate();
    const std::string tx_b64 = base64_encode(unsigned_v0_two_signers(tx::Address::from(other.pubkey()), wallet_key));
    outbox.push(exit_frame(wallet, tx_b64, 5));
    {
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return submitting; }));
    }
    // The next level of the same position, while the first is still being submitted.
    std::string next_level = exit_frame(wallet, tx_b64, 6);
    // 15 is the length of "level_index":1 with its quotes, so exactly the level changes and the
    // rest of the frame stays as it was.
    next_level.replace(next_level.find(R"("level_index":1)"), 15, R"("level_index":2)");
    // Unlike a signal that meets a manual sale, one that meets an earlier exit of the same
    // position must wait its turn and not be dropped.
    outbox.push(next_level);
    {
        std::lock_guard<std::mutex> l(m);
        release = true;
        cv.notify_all();
    }

    auto first = event("exit-signal", 0);
    auto second = event("exit-signal", 1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second) << "the second signal was skipped";
    EXPECT_EQ((*first)["level_index"], 1);
    EXPECT_EQ((*second)["level_index"], 2);
    EXPECT_TRUE(first->contains("tx_signature")) << first->dump();
    EXPECT_TRUE(second->contains("tx_signature")) << second->dump();
    EXPECT_EQ(rpc.calls("sendTransaction").size(), 2u);
    EXPECT_EQ(count_events("exit-signal-failed"), 0u);
}

TEST_F(ExitHost, AFailedSubmissionGivesBothEventsAndAnErrorLogEntry) {
    struct Case {
        const char* what;
        std::string body;
        int status;
        std::string logged;  // after "Failed to submit exit tx via rpc: "
    };
    // The first case has HTTP status 200, so the failure must be found in the body. Its log text
    // has code before message, the reverse of the body, because the error object is written out
    // anew with sorted keys; the HTTP error's body is logged as it came.
    const std::vector<Case> cases = {
        {"a JSON-RPC error", R"({"jsonrpc":"2.0","id":1,"error":{"message":"Blockhash not found","code":-32002}})", 200,
         R"(rpc returned error: {"code":-32002,"message":"Blockhash not found"})"},
        {"an HTTP error", "upstream down", 500, "rpc http 500: upstream down"},
    };
    const std::string wallet = configure();
    const auto wallet_key = *tx::Address::from_base58(wallet);
    ASSERT_TRUE(host->call("connect_stream")["ok"].is_null());
    outbox.push(fill(kOpened, wallet));
    ASSERT_TRUE(event("position-opened"));
    const Keypair other = Keypair::generate();
    const std::string tx_b64 = base64_encode(unsigned_v0_two_signers(tx::Address::from(other.pubkey()), wallet_key));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The answer is put in place before the signal is pushed, so the submission can't meet the
        // previous case's answer.
        rpc.set_answer("sendTransaction", cases[i].body, cases[i].status);
        outbox.push(exit_frame(wallet, tx_b64, static_cast<int>(10 + i)));
        // The transaction as received, unsigned, and no signature.
        EXPECT_EQ(raw_event("exit-signal", i),
                  R"({"position_id":41,"unsigned_tx_b64":")" + tx_b64 +
                      R"(","reason":"stop_loss","profit_units":-250,"quote_asset":"SOL","mint":"MintXbonk",)"
                      R"("position_tokens":5000,"sell_tokens":2500,"level_index":1})");
        // Compared as text, which fixes the order of the members and also rules out extra ones.
        EXPECT_EQ(raw_event("exit-signal-failed", i),
                  R"({"error":"Transaction could not be signed or submitted","position_id":41,"reason":"stop_loss"})");
        const auto logged = log_entries(*host, "tx");
        // One more entry per round: a failed submission is logged once, and the log keeps the
        // earlier entries.
        ASSERT_EQ(logged.size(), i + 1);
        EXPECT_EQ(logged[i]["message"], "Failed to submit exit tx via rpc: " + cases[i].logged);
        EXPECT_FALSE(logged[i].contains("code")) << logged[i].dump();
    }
    // Each signal was submitted once: no retry.
    EXPECT_EQ(rpc.calls("sendTransaction").size(), cases.size());
}

TEST_F(ExitHost, ConnectRegistersEachUnlockedConfiguredWalletAndGoesOnWhenOneIsRefused) {
    const std::string first = configure();
    const std::string third = host->call("generate_wallet", {{"passphrase", "correct horse"}})["ok"].get<std::string>();
    // A valid address whose key the host has never held, so it can be configured but not sign a
    // registration.
    const std::string locked = tx::Address::from(Keypair::generate().pubkey()).to_base58();
    json cfg = host->call("get_config")["ok"];
    cfg["wallet_pubkeys"] = json::array({first, locked, third});
    ASSERT_TRUE(host->call("save_config", {{"config", cfg}}).contains("ok"));
    // The maker's API refuses the first wallet.
    api.set_handler([&](const test::RecordedRequest& r) {
        // The signed body holds the wallet's address, which is how the handler tells the refused
        // registration from the other one.
        if (r.body.find(first) != std::string::npos) return test::ScriptedResponse::text("registry down", 500);
        return test::ScriptedResponse::json("{}");
    });

    const json connected = host->call("connect_stream");
    ASSERT_TRUE(connected.contains("ok")) << connected.dump();
    EXPECT_TRUE(connected["ok"].is_null());

    // One registration per unlocked wallet, posted at once (so in no fixed order), keys sorted.
    std::vector<std::string> registered;
    for (const auto& r : api.requests()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/v1/wallets/register");
        EXPECT_EQ(r.header("x-api-key"), "stream-key");
        const json body = json::parse(r.body);
        ASSERT_EQ(body.size(), 3u) << r.body;
        const std::string message = body["message"].get<std::string>(), w = body["wallet_pubkey"].get<std::string>();
        // Rebuilding the body from its parsed values checks what parsing hides: the order of the
        // keys and the absence of spaces.
        EXPECT_EQ(r.body, R"({"message":")" + message + R"(","signature":")" + body["signature"].get<std::string>() +
                              R"(","wallet_pubkey":")" + w + "\"}");
        const auto sig = tx::Signature::from_base58(body["signature"].get<std::string>());
        ASSERT_TRUE(sig) << r.body;
        // The signature is over the message text itself and is checked with the address the body
        // claims, which proves that the sender holds that wallet's key.
        EXPECT_EQ(crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                              message.size(), tx::Address::from_base58(w)->data()),
                  0);
        registered.push_back(w);
    }
    std::sort(registered.begin(), registered.end());
    std::vector<std::string> expected{first, third};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(registered, expected);

    // The service is configured with every configured wallet, locked or not, in order.
    ASSERT_TRUE(stream.wait_for_frames(1));
    const json configure_msg = json::parse(stream.frames().at(0));
    EXPECT_EQ(configure_msg["type"], "configure");
    EXPECT_EQ(configure_msg["wallet_pubkeys"], json::array({first, locked, third}));
    // A refused registration is only a diagnostic warning.
    EXPECT_EQ(host->call("get_error_log")["ok"], json::array());
    // Position 1 was never opened in this test, so a null answer here means the request was
    // accepted for sending, not that a position was found.
    EXPECT_TRUE(host->call("request_exit_signal", {{"positionId", 1}})["ok"].is_null());

    // A position's new strategy goes to the service under its id, a trigger switched off as 0.0.
    const std::size_t before = stream.frames().size();
    json strategy = host->call("get_config")["ok"]["strategy"];
    strategy["stop_loss_enabled"] = false;
    const json updated = host->call("update_position_strategy",
                                    {{"positionId", 41}, {"strategy", strategy}, {"sellOnGraduation", true}});
    ASSERT_TRUE(updated.contains("ok")) << updated.dump();
    // With nothing more to send, the fake reads what the client sent.
    outbox.close();
    // The exit signal's request above comes first; each frame after the ones already read is looked at in turn.
    std::optional<json> sent;
    // Each round waits for one frame more than before. The loop ends when the wanted frame is
    // found or when no further frame arrives in time, and then the assertion below reports it.
    for (std::size_t n = before + 1; !sent && stream.wait_for_frames(n); ++n) {
        const json msg = json::parse(stream.frames().at(n - 1));
        if (msg["type"] == "update_position_strategy") sent = msg;
    }
    ASSERT_TRUE(sent) << "no update_position_strategy frame";
    EXPECT_EQ((*sent)["position_id"], 41);
    // The strategy was saved with its stop loss switched off by a flag; the service is told so
    // through a percentage of zero.
    EXPECT_EQ((*sent)["strategy"]["stop_loss_pct"], 0.0);
}

}  // namespace
}  // namespace exit_host_test
}  // namespace quindarex
