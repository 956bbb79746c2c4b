/*
 * Fetches candles for a trading pair from one of two sources. When a mint is given, the maker's
 * candles are tried first and their prices are multiplied by the SOL price; a shortfall on that
 * path yields nothing and control falls through to the GeckoTerminal pool candles. The pool answer
 * is decoded through three nested optional records, filtered row by row and sorted by time. Errors
 * come from the pool path alone, so a failed maker attempt is not reported to the caller.
 */
#include "commands/portfolio/ohlcv.hpp"

#include <algorithm>
#include <limits>

#include "commands/portfolio/sol_usd.hpp"
#include "core/json/parse.hpp"
#include "core/json/read.hpp"
#include "core/url/percent.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"

namespace quindarex::portfolio {

struct GeckoOhlcvAttributes {
    // The cells stay raw JSON values so that a row with a wrong cell can be dropped on its own by
    // row_candle instead of failing the whole decode.
    std::optional<std::vector<std::vector<json::Value>>> ohlcv_list;
};
struct GeckoOhlcvData {
    std::optional<GeckoOhlcvAttributes> attributes;
};
struct GeckoOhlcvResponse {
    std::optional<GeckoOhlcvData> data;
};

}  // namespace quindarex::portfolio

namespace quindarex::json {

using portfolio::GeckoOhlcvAttributes;
using portfolio::GeckoOhlcvData;
using portfolio::GeckoOhlcvResponse;

// These answers are objects only; the positional array form of a record is not accepted.
template <>
struct Reader<GeckoOhlcvAttributes> {
    static Result<GeckoOhlcvAttributes> read(const Value& v) {
        if (!v.is_object()) return invalid_type(v, "struct GeckoOhlcvAttributes");
        return read_record<GeckoOhlcvAttributes>(
            v, "GeckoOhlcvAttributes", {field("ohlcv_list", Presence::Default, &GeckoOhlcvAttributes::ohlcv_list)}, {});
    }
};

template <>
struct Reader<GeckoOhlcvData> {
    static Result<GeckoOhlcvData> read(const Value& v) {
        if (!v.is_object()) return invalid_type(v, "struct GeckoOhlcvData");
        return read_record<GeckoOhlcvData>(v, "GeckoOhlcvData",
                                           {field("attributes", Presence::Default, &GeckoOhlcvData::attributes)}, {});
    }
};

template <>
struct Reader<GeckoOhlcvResponse> {
    static Result<GeckoOhlcvResponse> read(const Value& v) {
        if (!v.is_object()) return invalid_type(v, "struct GeckoOhlcvResponse");
        return read_record<GeckoOhlcvResponse>(v, "GeckoOhlcvResponse",
                                               {field("data", Presence::Default, &GeckoOhlcvResponse::data)}, {});
    }
};

}  // namespace quindarex::json

namespace quindarex::portfolio {

namespace {

std::optional<OhlcvCandle> row_candle(const std::vector<json::Value>& row) {
    // Cells beyond the sixth are ignored, but a null or a string among the first six drops the
    // row.
    if (row.size() < 6) return std::nullopt;
    for (std::size_t i = 0; i < 6; ++i) {
        if (!row[i].is_number()) return std::nullopt;
    }
    // The cells fill OhlcvCandle by position, so this order has to follow the order of its
    // members. The time arrives as a double and goes through saturating_time because casting an
    // out-of-range double to an integer is undefined.
    return OhlcvCandle{saturating_time(row[0].as_number()),
                       row[1].as_number(),
                       row[2].as_number(),
                       row[3].as_number(),
                       row[4].as_number(),
                       row[5].as_number()};
}

Result<std::string> pool_candles_url(const std::string& base, const std::string& pair_address,
                                     std::string_view timeframe, std::uint32_t limit) {
    // A lone dot segment would be resolved away by the HTTP client and name another resource.
    if (pair_address == "." || pair_address == "..") return err("Invalid pair address");
    GeckoTimeframe tf = gecko_timeframe(timeframe);
    // For "4h" and a limit of 300 the URL ends in /ohlcv/hour?aggregate=4&limit=300&currency=usd.
    // The address is percent-encoded so that a slash or question mark in it cannot split the path.
    return base + "/networks/solana/pools/" + percent_encode(pair_address) + "/ohlcv/" + std::string(tf.period) +
           "?aggregate=" + std::to_string(tf.aggregate) + "&limit=" + std::to_string(limit) + "&currency=usd";
}

Task<Result<std::vector<OhlcvCandle>>> pool_candles(std::string base, std::string pair_address, std::string timeframe,
                                                    std::uint32_t limit) {
    QX_CO_TRY(std::string url, pool_candles_url(base, pair_address, timeframe, limit));
    tls::HttpRequest req;
    req.url = std::move(url);
    req.headers.emplace_back("Accept", "application/json");
    auto sent = co_await tls::client().send(std::move(req));
    if (!sent.ok()) co_return err("GeckoTerminal OHLCV request failed: " + sent.error());
    // Checked before decoding, because an error page would otherwise surface as a misleading parse
    // failure.
    if (sent->status < 200 || sent->status > 299) {
        co_return err("GeckoTerminal returned status " + tls::status_text(sent->status));
    }
    co_return read_gecko_candles(sent->body);
}

// The maker's candles in USD, or none when any step falls short.
Task<std::optional<std::vector<OhlcvCandle>>> maker_candles_usd(SharedStatePtr state, std::string coingecko_base,
                                                                std::string mint, std::string timeframe,
                                                                std::uint32_t limit) {
    std::optional<std::string> key;
    {
        // This inner scope exists to release the state lock once the key is copied; without it the
        // lock would be held across the network requests below.
        auto st = co_await state->lock();
        key = st->config.api_key;
    }
    if (!key) co_return std::nullopt;
    auto reply = co_await fetch_maker_candles(std::move(*key), std::move(mint), std::move(timeframe), limit);
    // A reply of four candles or fewer is treated like a failed one, which sends fetch_ohlcv to
    // the pool.
    if (!reply.ok() || reply->candles.size() < kMinMakerCandles) co_return std::nullopt;
    std::optional<double> sol = co_await get_sol_usd(tls::client(), std::move(coingecko_base));
    const double price = sol.value_or(0.0);
    // The negated comparison rejects NaN together with zero and negative prices. A missing price
    // has already become 0.0, so it ends here too.
    if (!(price > 0.0)) co_return std::nullopt;
    std::vector<OhlcvCandle> out;
    out.reserve(reply->candles.size());
    for (const auto& c : reply->candles) {
        OhlcvCandle o = to_ohlcv(c);
        // Only the four prices are converted; the other members keep what to_ohlcv gave them. A
        // price of 0.002 with SOL at 150 USD becomes 0.3.
        o.open *= price;
        o.high *= price;
        o.low *= price;
        o.close *= price;
        out.push_back(o);
    }
    co_return out;
}

}  // namespace

GeckoTimeframe gecko_timeframe(std::string_view timeframe) {
    struct Row {
        std::string_view name;
        GeckoTimeframe tf;
    };
    // The match is exact and case-sensitive: "1d" and "day" both give one-day candles, while "1D"
    // is not listed and gets the default after the loop.
    static constexpr Row table[] = {
        {"1m", {"minute", 1}}, {"5m", {"minute", 5}}, {"15m", {"minute", 15}},
        {"1h", {"hour", 1}},   {"4h", {"hour", 4}},   {"1d", {"day", 1}},
        {"day", {"day", 1}},   {"hour", {"hour", 1}}, {"minute", {"minute", 1}},
    };
    for (const auto& r : table) {
        if (r.name == timeframe) return r.tf;
    }
    return {"minute", 15};
}

std::int64_t saturating_time(double t) {
    // 2^63 is exact as a double, whereas the largest 64-bit signed integer is not, so the limits
    // are tested against 2^63. A time of 1e19 gives the largest integer, and 1700000000.9 gives
    // 1700000000.
    constexpr double top = 9223372036854775808.0;  // 2^63
    if (t >= top) return std::numeric_limits<std::int64_t>::max();
    if (t <= -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

Result<std::vector<OhlcvCandle>> read_gecko_candles(const std::string& body) {
    auto parsed = json::parse(body);
    // Malformed JSON and JSON of the wrong shape share this one message, so the underlying cause
    // is not passed on.
    auto fail = [] { return err("Parse OHLCV response: error decoding response body"); };
    if (!parsed.ok()) return fail();
    auto answer = json::read<GeckoOhlcvResponse>(parsed.value());
    if (!answer.ok()) return fail();
    std::vector<OhlcvCandle> out;
    // An answer that lacks the data, the attributes or the list counts as having no candles, not
    // as an error.
    if (!answer->data || !answer->data->attributes || !answer->data->attributes->ohlcv_list) return out;
    for (const auto& row : *answer->data->attributes->ohlcv_list) {
        if (auto c = row_candle(row)) out.push_back(*c);
    }
    // Rows with the same time are all kept, in the order they arrived.
    std::stable_sort(out.begin(), out.end(),
                     [](const OhlcvCandle& a, const OhlcvCandle& b) { return a.time < b.time; });
    return out;
}

Task<Result<std::vector<OhlcvCandle>>> fetch_ohlcv(SharedStatePtr state, MarketEndpoints endpoints,
                                                   std::string pair_address, std::optional<std::string> mint,
                                                   std::optional<std::string> timeframe,
                                                   std::optional<std::uint32_t> limit) {
    const std::string tf = timeframe.value_or("15m");
    const std::uint32_t n = capped_limit(limit, 300, 1000);
    if (mint) {
        // The timeframe and the CoinGecko base are copied, not moved: the timeframe is needed
        // again by the pool request below. The mint serves this branch alone and can be moved.
        auto maker = co_await maker_candles_usd(state, endpoints.coingecko, std::move(*mint), tf, n);
        if (maker) co_return std::move(*maker);
    }
    // Reached without a mint as well as after a failed maker attempt; the pool gets the same
    // timeframe and limit that the maker was asked for.
    co_return co_await pool_candles(std::move(endpoints.geckoterminal), std::move(pair_address), tf, n);
}

}  // namespace quindarex::portfolio
