/*
 * Runs the cached price lookup against a scripted local HTTP server, with the clock and the cache
 * in the test's hands. One get call drives the coroutine to its end, and both cache and clock live
 * on between the calls of a test. The server's request count is what tells a cached answer from a
 * fetched one, since both come back as a plain double.
 */
#include "commands/portfolio/sol_usd.hpp"

#include <gtest/gtest.h>

#include "core/runtime/runtime.hpp"
#include "tests/support/http_server.hpp"

namespace quindarex::portfolio {
namespace {

using test::HttpServer;
using test::ScriptedResponse;

class SolUsd : public ::testing::Test {
protected:
    std::optional<double> get() {
        // The state comes in as parameters because a coroutine copies those into its frame, while
        // captures would stay in the lambda object.
        auto task = [](SolUsdCache* cache, std::uint64_t* now, std::string base) -> Task<std::optional<double>> {
            std::function<std::uint64_t()> clock = [now] { return *now; };
            co_return co_await get_sol_usd(tls::client(), std::move(base), *cache, std::move(clock));
        };
        return run_blocking(rt_.executor(), task(&cache_, &now_, srv_.url()));
    }
    void answer(double price) {
        // std::to_string writes six decimals, so 151.5 goes out as 151.500000 and reads back
        // equal; 150.1234567 would be rounded, which is why such prices are pushed as raw JSON.
        srv_.push(ScriptedResponse::json(R"({"solana":{"usd":)" + std::to_string(price) + "}}"));
    }

    Runtime rt_{2};
    HttpServer srv_;
    SolUsdCache cache_;
    std::uint64_t now_ = 1'700'000'000;
};

TEST_F(SolUsd, AFreshPriceIsServedFromTheCacheFor29Seconds) {
    srv_.push(ScriptedResponse::json(R"({"solana":{"usd":150.1234567}})"));
    EXPECT_EQ(get(), 150.1234567);  // the fetched price exactly, not its cached form
    ASSERT_EQ(srv_.request_count(), 1u);
    EXPECT_EQ(srv_.requests()[0].target, "/api/v3/simple/price?ids=solana&vs_currencies=usd");
    EXPECT_EQ(cache_.cached.load(), 150123456u);
    EXPECT_EQ(cache_.fetched_at.load(), now_);

    now_ += 29;
    // The cached 150123456 divided by a million: the seventh decimal is gone once the answer comes
    // from the cache.
    EXPECT_EQ(get(), 150.123456);
    EXPECT_EQ(srv_.request_count(), 1u);

    now_ += 1;  // 30 seconds old: stale
    answer(151.5);
    EXPECT_EQ(get(), 151.5);
    EXPECT_EQ(srv_.request_count(), 2u);
}

TEST_F(SolUsd, AClockSetBackKeepsTheCacheFresh) {
    answer(100);
    EXPECT_EQ(get(), 100.0);
    // The clock is now behind fetched_at; a plain unsigned subtraction would wrap to a huge age
    // and force a second request.
    now_ -= 3600;
    EXPECT_EQ(get(), 100.0);
    EXPECT_EQ(srv_.request_count(), 1u);
}

TEST_F(SolUsd, FailuresGiveNothingAndLeaveTheCacheAsItWas) {
    answer(150);
    EXPECT_EQ(get(), 150.0);
    now_ += 30;
    const ScriptedResponse failures[] = {
        ScriptedResponse::json(R"({"status":{"error_code":429,"error_message":"rate limited"}})", 429),
        ScriptedResponse::json(R"({"solana":{"usd":"150"}})"),
        ScriptedResponse::json(R"({"solana":150})"),
        ScriptedResponse::json(R"([])"),
        ScriptedResponse::text("<html>busy</html>", 503),
        ScriptedResponse::json(R"({"solana":{"usd":1}} x)"),
    };
    for (const auto& f : failures) {
        srv_.push(f);
        EXPECT_EQ(get(), std::nullopt) << f.body;
        // The stale price is never used as a fallback, and the next call asks again.
        EXPECT_EQ(cache_.cached.load(), 150000000u);
    }
    EXPECT_EQ(srv_.request_count(), 1u + std::size(failures));

    // A status that is not a success still yields a price when its body holds one.
    srv_.push(ScriptedResponse::json(R"({"solana":{"usd":149}})", 500));
    EXPECT_EQ(get(), 149.0);
}

TEST_F(SolUsd, AZeroPriceIsAnsweredButNotCached) {
    srv_.push(ScriptedResponse::json(R"({"solana":{"usd":0}})"));
    EXPECT_EQ(get(), 0.0);
    srv_.push(ScriptedResponse::json(R"({"solana":{"usd":-3}})"));
    EXPECT_EQ(get(), -3.0);
    // The clock has not moved since the first answer, so three requests show that neither 0 nor -3
    // was kept as a fresh price.
    EXPECT_EQ(cache_.cached.load(), 0u);
    answer(150);
    EXPECT_EQ(get(), 150.0);
    EXPECT_EQ(srv_.request_count(), 3u);
}

TEST(SolUsdScale, TruncatesAndSaturates) {
    EXPECT_EQ(to_micro_usd(150.1234567), 150123456u);
    EXPECT_EQ(to_micro_usd(0.0000009), 0u);
    EXPECT_EQ(to_micro_usd(-1.0), 0u);
    EXPECT_EQ(to_micro_usd(std::nan("")), 0u);
    EXPECT_EQ(to_micro_usd(1e300), std::numeric_limits<std::uint64_t>::max());
    // This is 2^64 - 1, which a double can't hold; both sides round to 2^64, so they compare
    // equal.
    EXPECT_EQ(read_sol_price(R"({"solana":{"usd":18446744073709551615}})"), 18446744073709551615.0);
    EXPECT_EQ(read_sol_price(R"({"solana":{"usd":-7}})"), -7.0);
}

}  // namespace
}  // namespace quindarex::portfolio
