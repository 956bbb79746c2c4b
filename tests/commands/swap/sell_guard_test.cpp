/*
 * Runs the trade commands in-process against a loopback maker API and a fake RPC endpoint, and
 * checks that a position has one sell under way at a time. SetUp fills the shared state; start
 * finds a command in the table, runs it on the runtime and returns a future, so a test can look at
 * the state while the command still waits for the API. The mark that refuses a second sell is the
 * position's id in sells_in_flight, which marked reads under the state lock. Tests write to the
 * state without that lock at points where no command is running.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "core/runtime/abort.hpp"
#include "core/runtime/runtime.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "tests/commands/transfer/fake_rpc.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
// The JSON library's name stays in this file: where the test programs' sources are joined, it would clash with
// the toolkit's json namespace in the files after it.
namespace sell_guard_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace tx = quindarex_sdk::tx;

// SetUp stores a position under this id. Tests that need another add 8 or 9, while 404 and 12345
// serve as ids with no position.
constexpr std::uint64_t kPosition = 7;

PositionInfo position(std::uint64_t id, std::string wallet, std::string mint, std::uint64_t tokens,
                      std::optional<json> market_context = std::nullopt) {
    PositionInfo p;
    p.position_id = id;
    p.wallet_pubkey = std::move(wallet);
    p.mint = std::move(mint);
    p.tokens = tokens;
    p.market_context = std::move(market_context);
    return p;
}

// Partial sells driven in-process through the command table, against a shared state the test fills.
class SellGuard : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. ctx is made from state and
    // runtime, so it has to come after both.
    test::TempHome home;
    test::HttpServer api;
    test::FakeRpc rpc;
    Runtime runtime{2};
    CommandTable table = build_command_table();
    Keypair wallet = Keypair::generate();
    SharedStatePtr state = make_shared_state(AppConfig{});
    CommandContext ctx{state, nullptr, runtime.executor()};

    void SetUp() override {
        ::setenv("QUINDAREX_API_BASE", api.url().c_str(), 1);
        // Writing without the lock is fine here because no command has been started yet.
        auto& s = state->unsafe_unlocked();
        s.config.api_key = "k";
        s.config.send_mode = "rpc";
        s.config.rpc_url = rpc.url();
        // partial_sell and buy_more take their slippage from this setting, while quick_buy brings
        // its own as slippageBps. The tip is left at its default, which shows up as 1000000 in the
        // expected bodies.
        s.config.slippage_bps = 300;
        // Keyed by the base58 public key. A trade for a wallet without an entry here gets as far
        // as signing and ends with "Wallet not unlocked".
        s.unlocked_keypairs.emplace(wallet.pubkey_b58(), wallet);
        s.positions[kPosition] = position(kPosition, wallet.pubkey_b58(), "MintS", 1000);
    }
    void TearDown() override {
        // Stopped before the variable is removed, since unsetenv must not race with a read of the
        // environment on another thread, and before the members go, because spawned commands hold
        // pointers to table and ctx.
        runtime.stop();
        ::unsetenv("QUINDAREX_API_BASE");
    }

    // Answers the maker's sell with a transaction for the wallet, after the given delay.
    void serve_sell(std::chrono::milliseconds delay, int status = 200) {
        const std::string tx_b64 = test::unsigned_tx_b64(tx::Address::from(wallet.pubkey()), tx::Address{});
        // The handler captures by value because it runs after serve_sell has returned. It ignores
        // the request's path, so it can answer a buy as well.
        api.set_handler([tx_b64, delay, status](const test::RecordedRequest&) {
            auto r = status == 200 ? test::ScriptedResponse::json(json{{"tx", tx_b64}}.dump())
                                   : test::ScriptedResponse::json(R"({"error":"sell refused"})", status);
            r.delay = delay;
            return r;
        });
    }

    // Wrapped because a spawned task's value must be default-constructible.
    static Task<std::optional<CommandAnswer>> run(CommandTable* table, CommandContext* ctx, CommandCall call) {
        // table and ctx are borrowed and must outlive the task; call is a by-value parameter, so
        // it lives in the coroutine frame and the command may refer to it until it ends. An
        // unknown name gives nullopt.
        const CommandFn* fn = table->find(call.name);
        if (!fn) co_return std::nullopt;
        CommandAnswer a = co_await (*fn)(*ctx, call);
        co_return a;
    }
    std::future<CommandAnswer> start(std::string name, const json& args) {
        CommandCall call{std::move(name), quindarex::json::from_nlohmann(args)};
        // Shared with the completion handler, which can run after start has returned.
        auto p = std::make_shared<std::promise<CommandAnswer>>();
        auto f = p->get_future();
        asio::co_spawn(runtime.executor(), run(&table, &ctx, std::move(call)),
                       [p](std::exception_ptr e, std::optional<CommandAnswer> a) {
                           // A thrown exception and an unknown command both become the error
                           // "exception", so the future gets a value and a waiting test fails on
                           // the text instead of on a broken promise.
                           p->set_value(e || !a ? CommandAnswer(err("exception")) : std::move(*a));
                       });
        return f;
    }
    std::future<CommandAnswer> start_sell(std::uint64_t id, std::uint32_t pct) {
        return start("partial_sell", {{"positionId", id}, {"pct", pct}});
    }
    CommandAnswer sell(std::uint64_t id, std::uint32_t pct) { return start_sell(id, pct).get(); }

    // Returns a copy taken under the lock, so the caller can compare it while sells go on. It
    // blocks the test thread until the lock is free.
    std::set<std::uint64_t> marked() {
        return run_blocking(runtime.executor(), [](SharedStatePtr s) -> Task<std::set<std::uint64_t>> {
            auto st = co_await s->lock();
            co_return st->sells_in_flight;
        }(state));
    }
    // Waits until nothing is marked; the removal after an abort runs as its own task.
    bool wait_unmarked() {
        // 500 rounds with a 10 ms pause give the removal about five seconds before the wait counts
        // as failed.
        for (int i = 0; i < 500; ++i) {
            if (marked().empty()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

TEST_F(SellGuard, ASecondSellWaitsForTheFirstToEnd) {
    serve_sell(400ms);
    auto first = start_sell(kPosition, 50);
    // Once the request has arrived the first sell is waiting for its delayed answer and holds the
    // mark, which the next step relies on. The future is read for the message just when the sell
    // ended early, and the assertion then leaves the test, so get is not called twice.
    ASSERT_TRUE(api.wait_for_requests(1))
        << (first.wait_for(0s) == std::future_status::ready ? first.get().error() : "");
    auto second = sell(kPosition, 50);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "Sell already in progress for this position");
    // Still one request: the second sell was refused before it reached the API.
    EXPECT_EQ(api.request_count(), 1u);

    auto done = first.get();
    ASSERT_TRUE(done.ok()) << done.error();
    auto sent = rpc.submitted();
    ASSERT_EQ(sent.size(), 1u);
    // The answer carries the first signature of the transaction that was submitted, as base58.
    EXPECT_EQ(done.value(), quindarex::json::dump(json{{"signature", sent[0].signatures[0].to_base58()}}));
    // 1000 tokens at 50 percent give amount_tokens 500.
    EXPECT_EQ(api.requests()[0].body,
              R"({"amount_tokens":500,"mint":"MintS","output":"SOL","send_mode":"rpc","slippage_bps":300,)"
              R"("tip_lamports":1000000,"user_pubkey":")" +
                  wallet.pubkey_b58() + R"("})");
    EXPECT_TRUE(marked().empty());

    serve_sell(0ms);
    // The mark is gone, so the same position can be sold again. Its stored token count is still
    // 1000 after the first sell, hence 100 percent asks for 1000 and not 500. The comma in the
    // searched text keeps a longer number from matching.
    auto third = sell(kPosition, 100);
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_NE(api.requests().at(1).body.find(R"("amount_tokens":1000,)"), std::string::npos);
    EXPECT_TRUE(marked().empty());
}

TEST_F(SellGuard, EveryFailureRemovesTheMarkAndARefusedSellLeavesAnothersMark) {
    state->unsafe_unlocked().positions[8] = position(8, wallet.pubkey_b58(), "MintT", 3);
    // 3 * 33 / 100 is 0 in whole numbers, and an amount of zero is refused before the API is
    // asked.
    auto small = sell(8, 33);
    EXPECT_EQ(small.error(), "Sell amount too small");
    EXPECT_EQ(api.request_count(), 0u);
    EXPECT_TRUE(marked().empty());

    serve_sell(0ms, 400);
    auto refused = sell(kPosition, 25);
    EXPECT_EQ(refused.error(), "Request failed (400 Bad Request): sell refused");
    EXPECT_TRUE(marked().empty());

    // The API builds the sell for a wallet that is not unlocked; signing then fails.
    const Keypair stranger = Keypair::generate();
    const std::string tx_b64 = test::unsigned_tx_b64(tx::Address::from(stranger.pubkey()), tx::Address{});
    api.set_handler([tx_b64](const test::RecordedRequest&) {
        return test::ScriptedResponse::json(json{{"tx", tx_b64}}.dump());
    });
    // This position has a market context, so the same sell also shows that it is passed on in the
    // request body.
    state->unsafe_unlocked().positions[9] =
        position(9, stranger.pubkey_b58(), "M", 10, json{{"market_type", "pump_fun"}});
    auto locked = sell(9, 100);
    EXPECT_EQ(locked.error(), "Wallet not unlocked");
    EXPECT_TRUE(marked().empty());
    EXPECT_NE(api.requests().back().body.find(R"("market_context":{"market_type":"pump_fun"})"), std::string::npos);

    // An automatic exit of the position is under way: the sell is refused and the exit keeps its mark.
    const std::size_t before = api.request_count();
    // The mark is set by hand under the lock, as if another task were selling the position.
    run_blocking(runtime.executor(), [](SharedStatePtr s) -> Task<void> {
        auto st = co_await s->lock();
        st->sells_in_flight.insert(kPosition);
    }(state));
    EXPECT_EQ(sell(kPosition, 10).error(), "Sell already in progress for this position");
    // No position has this id, yet the percentage is what gets reported, because it is checked
    // first.
    EXPECT_EQ(sell(12345, 0).error(), "Sell percentage must be between 1 and 100");
    // The refused sell did not set this mark, so it must not remove it; otherwise a further sell
    // could start beside the one that owns it.
    EXPECT_EQ(marked(), (std::set<std::uint64_t>{kPosition}));
    EXPECT_EQ(api.request_count(), before);
}

TEST_F(SellGuard, PercentIsJudgedBeforeTheStateLockIsTaken) {
    std::promise<void> release;
    auto held = std::make_shared<std::promise<void>>();
    auto held_f = held->get_future();
    // The lambda's inputs are parameters and not captures: parameters are copied into the
    // coroutine frame, while captures would die with the temporary lambda as soon as this
    // statement ends. The task polls with sleep_for so that it gives its thread back between
    // checks while keeping the lock.
    spawn_detached(
        runtime.executor(),
        [](SharedStatePtr s, std::shared_ptr<std::promise<void>> h, std::shared_future<void> r) -> Task<void> {
            auto st = co_await s->lock();
            h->set_value();
            while (r.wait_for(0s) != std::future_status::ready) co_await sleep_for(5ms);
        }(state, held, release.get_future().share()));
    // Without this wait the sell could run before the lock is taken, and the test would prove
    // nothing.
    held_f.wait();
    auto answer = start_sell(kPosition, 101);
    // The lock is not released until the end of the test, so a sell that asked for it first would
    // still be waiting after five seconds.
    ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(answer.get().error(), "Sell percentage must be between 1 and 100");
    // If an assertion above leaves early, destroying the promise also makes the shared future
    // ready, so the task holding the lock still ends.
    release.set_value();
}

TEST_F(SellGuard, AnAbortedSellLeavesNoMarkBehind) {
    // The delay leaves time to read the mark and abort while the sell is still waiting for the
    // API.
    serve_sell(1500ms);
    auto handle = spawn_abortable(runtime.executor(), [](SharedStatePtr s) -> Task<void> {
        // call, c and table are locals of this coroutine, so they stay alive for as long as the
        // awaited command uses them.
        CommandCall call{"partial_sell",
                         quindarex::json::from_nlohmann(nlohmann::json{{"positionId", kPosition}, {"pct", 50}})};
        // Awaited on its own line: GCC 12 destroys a value awaited inside a braced initializer twice.
        Executor ex = co_await asio::this_coro::executor;
        CommandContext c{s, nullptr, ex};
        auto table = build_command_table();
        (void)co_await (*table.find("partial_sell"))(c, call);
    }(state));
    ASSERT_TRUE(api.wait_for_requests(1));
    // Shows that there was a mark to remove; without it the check after the abort could pass on a
    // sell that had not set one.
    EXPECT_EQ(marked(), (std::set<std::uint64_t>{kPosition}));
    handle.abort();
    EXPECT_TRUE(wait_unmarked());
    EXPECT_TRUE(rpc.submitted().empty());
}

TEST_F(SellGuard, ChecksRunInTheirOrderAndChangeNothing) {
    auto& s = state->unsafe_unlocked();
    // Several things are wrong at once from here on, so the error that comes back tells which
    // check ran first.
    s.config.api_key.reset();
    s.sells_in_flight.insert(kPosition);
    struct Case {
        const char* cmd;
        json args;
        const char* expected;
    };
    // The sell checks the percentage, then the mark, then the API key. The third case uses 404,
    // which is neither marked nor stored, and still reports the key, so the position is looked up
    // after it. Both buys also ask for the key before the position or wallet.
    const Case cases[] = {
        {"partial_sell", {{"positionId", 404}, {"pct", 0}}, "Sell percentage must be between 1 and 100"},
        {"partial_sell", {{"positionId", kPosition}, {"pct", 50}}, "Sell already in progress for this position"},
        {"partial_sell", {{"positionId", 404}, {"pct", 50}}, "API key not configured"},
        {"buy_more", {{"positionId", 404}, {"amountUnits", 1}}, "API key not configured"},
        {"quick_buy", {{"mint", "M"}, {"amount", 1}, {"input", "SOL"}, {"slippageBps", 1}}, "API key not configured"},
    };
    for (const auto& c : cases) {
        auto a = start(c.cmd, c.args).get();
        // error is read just for a failed answer; a success is replaced by a text that matches
        // none of the expected ones.
        EXPECT_EQ(a.ok() ? "(answered)" : a.error(), c.expected) << c.cmd << " " << c.args.dump();
    }
    EXPECT_EQ(marked(), (std::set<std::uint64_t>{kPosition}));

    // With the key set and the mark cleared, the next check in line is reached: the position for
    // partial_sell and buy_more, the wallet for quick_buy.
    s.config.api_key = "k";
    s.sells_in_flight.clear();
    EXPECT_EQ(sell(404, 50).error(), "Position not found");
    EXPECT_EQ(start("buy_more", {{"positionId", 404}, {"amountUnits", 1}}).get().error(), "Position not found");
    EXPECT_EQ(start("quick_buy", {{"mint", "M"}, {"amount", 1}, {"input", "SOL"}, {"slippageBps", 1}}).get().error(),
              "No wallet configured");
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(SellGuard, BuysSignWithTheNamedWalletAndFailAfterTheApiWhenItIsLocked) {
    const Keypair stranger = Keypair::generate();
    const std::string tx_b64 = test::unsigned_tx_b64(tx::Address::from(stranger.pubkey()), tx::Address{});
    api.set_handler([tx_b64](const test::RecordedRequest&) {
        return test::ScriptedResponse::json(json{{"tx", tx_b64}}.dump());
    });
    // The first configured wallet signs a quick buy even when only a later one is unlocked.
    state->unsafe_unlocked().config.wallet_pubkeys = {stranger.pubkey_b58(), wallet.pubkey_b58()};
    auto buy = start("quick_buy", {{"mint", "MintQ"}, {"amount", 0.25}, {"input", "USDC"}, {"slippageBps", 90}}).get();
    EXPECT_EQ(buy.ok() ? "(answered)" : buy.error(), "Wallet not unlocked");
    ASSERT_EQ(api.request_count(), 1u);
    // slippage_bps is the 90 from the arguments and not the configured 300, and user_pubkey is the
    // locked wallet that comes first in the list.
    EXPECT_EQ(api.requests()[0].body,
              R"({"amount":0.25,"input":"USDC","mint":"MintQ","send_mode":"rpc","slippage_bps":90,)"
              R"("tip_lamports":1000000,"user_pubkey":")" +
                  stranger.pubkey_b58() + R"("})");

    // buy_more takes its wallet from the position, so this one belongs to the locked wallet too.
    state->unsafe_unlocked().positions[9] = position(9, stranger.pubkey_b58(), "MintL", 10);
    auto more = start("buy_more", {{"positionId", 9}, {"amountUnits", 5}}).get();
    EXPECT_EQ(more.ok() ? "(answered)" : more.error(), "Wallet not unlocked");
    ASSERT_EQ(api.request_count(), 2u);
    EXPECT_NE(api.requests()[1].body.find(R"("user_pubkey":")" + stranger.pubkey_b58()), std::string::npos);
    EXPECT_TRUE(rpc.submitted().empty());
}

TEST_F(SellGuard, BuyMoreBuysForThePositionsWalletWithoutMarkingIt) {
    serve_sell(0ms);
    auto f = start("buy_more", {{"positionId", kPosition}, {"amountUnits", 250000000}});
    // By the time the API has a request, a sell would have set its mark; a buy leaves the set
    // empty.
    ASSERT_TRUE(api.wait_for_requests(1));
    EXPECT_TRUE(marked().empty());
    auto answer = f.get();
    ASSERT_TRUE(answer.ok()) << answer.error();
    auto sent = rpc.submitted();
    ASSERT_EQ(sent.size(), 1u);
    // The API handed out an unsigned transaction, so a valid signature at index 0 can only come
    // from the command's own signing with the position's wallet.
    EXPECT_TRUE(test::signature_verifies(sent[0], 0, tx::Address::from(wallet.pubkey())));
    const auto req = api.requests().at(0);
    EXPECT_EQ(req.target, "/v1/buy");
    // amountUnits goes out unchanged as amount_in_total, and the slippage is the configured 300.
    EXPECT_EQ(req.body, R"({"amount_in_total":250000000,"input":"SOL","mint":"MintS","send_mode":"rpc",)"
                        R"("slippage_bps":300,"tip_lamports":1000000,"user_pubkey":")" +
                            wallet.pubkey_b58() + R"("})");
}

}  // namespace
}  // namespace sell_guard_test
}  // namespace quindarex
