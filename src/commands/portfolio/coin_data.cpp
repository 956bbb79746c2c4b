/*
 * Answers chart and trade queries for a mint by asking the maker's API and returning JSON text.
 * Each answer builds its query, obtains the API key, requests a JSON value and awaits it; a failed
 * step ends the coroutine with that error. Candle and trade replies are checked against the record
 * readers below before being written again, while the mint statistics are passed through without a
 * record. The request limits are capped here, before anything is sent.
 */
#include "commands/portfolio/coin_data.hpp"

#include <utility>

#include "core/json/read.hpp"
#include "maker_api/api.hpp"

namespace quindarex::portfolio {

// The coin snapshot's answer: the candles converted, the trades and the statistics passed on as they came.
struct CoinSnapshot {
    std::vector<OhlcvCandle> candles;
    // Trades stay as raw JSON values, so members that this code knows nothing about are kept in
    // the answer.
    std::vector<json::Value> trades;
    std::optional<json::Value> stats;
};

}  // namespace quindarex::portfolio

namespace quindarex::json {

using portfolio::ApiCandle;
using portfolio::ApiCandlesResponse;
using portfolio::ApiCoinResponse;
using portfolio::CoinSnapshot;
using portfolio::OhlcvCandle;
using portfolio::TradesResponse;

// The table describes the converted candle, whose time is signed and whose volume is floating
// point, unlike the ApiCandle reader below. It is a function-local static, built on first use and
// then shared by later calls.
const RecordTable<OhlcvCandle>& Record<OhlcvCandle>::table() {
    using T = OhlcvCandle;
    static const RecordTable<T> t{"OhlcvCandle",
                                  RecordForm::Object,
                                  {
                                      field("time", Presence::Required, &T::time),
                                      field("open", Presence::Required, &T::open),
                                      field("high", Presence::Required, &T::high),
                                      field("low", Presence::Required, &T::low),
                                      field("close", Presence::Required, &T::close),
                                      field("volume", Presence::Required, &T::volume),
                                  }};
    return t;
}

template <>
struct Record<CoinSnapshot> {
    static const RecordTable<CoinSnapshot>& table() {
        using T = CoinSnapshot;
        // Stats is Nullable here but Default in the ApiCoinResponse reader: the reply may leave
        // the member out, and the optional is carried over as it is.
        static const RecordTable<T> t{"CoinSnapshot",
                                      RecordForm::Object,
                                      {
                                          field("candles", Presence::Required, &T::candles),
                                          field("trades", Presence::Required, &T::trades),
                                          field("stats", Presence::Nullable, &T::stats),
                                      }};
        return t;
    }
};

// Reads the maker's own candle, with time and volume as unsigned integers. All six members are
// required, so a candle without a volume is an error and does not become a candle with volume 0.
template <>
struct Reader<ApiCandle> {
    static Result<ApiCandle> read(const Value& v) {
        return read_record<ApiCandle>(
            v, "ApiCandle",
            {field("time", Presence::Required, &ApiCandle::time), field("open", Presence::Required, &ApiCandle::open),
             field("high", Presence::Required, &ApiCandle::high), field("low", Presence::Required, &ApiCandle::low),
             field("close", Presence::Required, &ApiCandle::close),
             field("volume", Presence::Required, &ApiCandle::volume)},
            {});
    }
};

template <>
struct Reader<ApiCandlesResponse> {
    // An empty candle list is a valid reply and ends as an empty array; a reply without the list
    // is an error.
    static Result<ApiCandlesResponse> read(const Value& v) {
        return read_record<ApiCandlesResponse>(
            v, "ApiCandlesResponse", {field("candles", Presence::Required, &ApiCandlesResponse::candles)}, {});
    }
};

template <>
struct Reader<ApiCoinResponse> {
    // Only stats may be absent. Candles and trades must be there even when they are empty.
    static Result<ApiCoinResponse> read(const Value& v) {
        return read_record<ApiCoinResponse>(v, "ApiCoinResponse",
                                            {field("candles", Presence::Required, &ApiCoinResponse::candles),
                                             field("trades", Presence::Required, &ApiCoinResponse::trades),
                                             field("stats", Presence::Default, &ApiCoinResponse::stats)},
                                            {});
    }
};

template <>
struct Reader<TradesResponse> {
    // Only the list itself is checked; its elements are kept as raw values and may have any shape.
    static Result<TradesResponse> read(const Value& v) {
        return read_record<TradesResponse>(v, "TradesResponse",
                                           {field("trades", Presence::Required, &TradesResponse::trades)}, {});
    }
};

}  // namespace quindarex::json

namespace quindarex::portfolio {

namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// Built outside the coroutines: GCC 12 cannot hold a braced initializer list in a coroutine frame.
Query candles_query(const std::string& mint, const std::string& resolution, std::uint32_t limit) {
    return Query{{"mint", mint}, {"resolution", resolution}, {"limit", std::to_string(limit)}};
}

// The coin endpoint returns two lists, so each has its own limit parameter, where the single-list
// queries send a plain "limit".
Query coin_query(const std::string& mint, const std::string& resolution, std::uint32_t candles, std::uint32_t trades) {
    return Query{{"mint", mint},
                 {"resolution", resolution},
                 {"candle_limit", std::to_string(candles)},
                 {"trade_limit", std::to_string(trades)}};
}

Query mint_query(const std::string& mint) { return Query{{"mint", mint}}; }

Query trades_query(const std::string& mint, std::uint32_t limit) {
    return Query{{"mint", mint}, {"limit", std::to_string(limit)}};
}

// A 2xx reply that is not the command's record reads as undecodable, the reader's detail not shown.
template <class T>
Result<T> read_reply(const json::Value& v) {
    // The record type is chosen by the caller, and a mismatch in it replaces the reader's error
    // with the shared decode error. Transport errors do not pass here, since the callers have
    // already returned them.
    auto r = json::read<T>(v);
    if (!r.ok()) return api_decode_error();
    return r;
}

// Keeps the order and number of the candles; an empty input gives an empty list.
std::vector<OhlcvCandle> convert(const std::vector<ApiCandle>& candles) {
    std::vector<OhlcvCandle> out;
    out.reserve(candles.size());
    for (const auto& c : candles) out.push_back(to_ohlcv(c));
    return out;
}

std::string write_values(const std::vector<json::Value>& values) { return json::write(values); }

std::string write_snapshot(const ApiCoinResponse& coin) {
    // The initializers are positional and must follow the member order of CoinSnapshot. The trades
    // and stats are copied because the reply is held by const reference.
    return json::write(CoinSnapshot{convert(coin.candles), coin.trades, coin.stats});
}

}  // namespace

// For example, a time of 18446744073709551615 becomes -1, and a volume of 9007199254740993, one
// above 2^53, becomes 9007199254740992 because a double cannot hold it exactly.
OhlcvCandle to_ohlcv(const ApiCandle& c) {
    return OhlcvCandle{static_cast<std::int64_t>(c.time), c.open, c.high, c.low, c.close,
                       static_cast<double>(c.volume)};
}

// Writes through the caller's writer, while the overload below returns the text on its own.
void write_candles(json::Writer& w, const std::vector<OhlcvCandle>& candles) { json::write_value(w, candles); }

std::string write_candles(const std::vector<OhlcvCandle>& candles) { return json::write(candles); }

// With fallback 300 and cap 1000, no value gives 300, 200 stays 200 and 5000 gives 1000. A given 0
// stays 0 and does not select the fallback, and the fallback itself is not capped.
std::uint32_t capped_limit(std::optional<std::uint32_t> given, std::uint32_t fallback, std::uint32_t cap) {
    if (!given) return fallback;
    return *given < cap ? *given : cap;
}

// The strings are taken by value so that the coroutine frame owns them while the request is
// suspended; references could dangle by then.
Task<Result<ApiCandlesResponse>> fetch_maker_candles(std::string api_key, std::string mint, std::string resolution,
                                                     std::uint32_t limit) {
    // The query is a named local, so it lives in the coroutine frame until the request has
    // finished.
    const Query query = candles_query(mint, resolution, limit);
    QX_CO_TRY(json::Value reply, co_await api_get_value(api_key, "/v1/candles", query));
    co_return read_reply<ApiCandlesResponse>(reply);
}

Task<Result<std::string>> candles_answer(SharedStatePtr state, std::string mint, std::optional<std::string> resolution,
                                         std::optional<std::uint32_t> limit) {
    // Candles default to five-minute resolution here, while the snapshot below defaults to "1s". A
    // given text is sent on unchecked, even an empty one.
    const std::string res = resolution.value_or("5m");
    const std::uint32_t n = capped_limit(limit, 300, 1000);
    QX_CO_TRY(std::string key, co_await get_api_key(*state));
    QX_CO_TRY(ApiCandlesResponse reply, co_await fetch_maker_candles(std::move(key), std::move(mint), res, n));
    co_return write_candles(convert(reply.candles));
}

Task<Result<std::string>> coin_snapshot_answer(SharedStatePtr state, std::string mint,
                                               std::optional<std::string> resolution,
                                               std::optional<std::uint32_t> candle_limit,
                                               std::optional<std::uint32_t> trade_limit) {
    // The two limits have separate ranges: 300 candles by default and at most 1000, 50 trades by
    // default and at most 200. A request for 500 trades is therefore sent as 200.
    const Query query = coin_query(mint, resolution.value_or("1s"), capped_limit(candle_limit, 300, 1000),
                                   capped_limit(trade_limit, 50, 200));
    QX_CO_TRY(std::string key, co_await get_api_key(*state));
    QX_CO_TRY(json::Value reply, co_await api_get_value(key, "/v1/coin", query));
    // The record is checked before anything is written, so a malformed reply gives an error and
    // not a partial snapshot.
    QX_CO_TRY(ApiCoinResponse coin, read_reply<ApiCoinResponse>(reply));
    co_return write_snapshot(coin);
}

Task<Result<std::string>> mint_stats_answer(SharedStatePtr state, std::string mint) {
    const Query query = mint_query(mint);
    QX_CO_TRY(std::string key, co_await get_api_key(*state));
    QX_CO_TRY(json::Value reply, co_await api_get_value(key, "/v1/mint-stats", query));
    // No record is read here: whatever JSON value the API returned is the answer, so a change in
    // its shape reaches the interface directly.
    co_return json::dump(reply);
}

Task<Result<std::string>> trades_answer(SharedStatePtr state, std::string mint, std::optional<std::uint32_t> limit) {
    const Query query = trades_query(mint, capped_limit(limit, 50, 200));
    QX_CO_TRY(std::string key, co_await get_api_key(*state));
    QX_CO_TRY(json::Value reply, co_await api_get_value(key, "/v1/trades", query));
    // Reading the record unwraps the list: the reply is an object with "trades", the answer is the
    // bare array.
    QX_CO_TRY(TradesResponse trades, read_reply<TradesResponse>(reply));
    co_return write_values(trades.trades);
}

}  // namespace quindarex::portfolio
