// Whatever the market-data services answer, their readers hold to what the interface relies on. The first byte
// picks the reader and the answer's status, the rest is the body:
// - a DexScreener token lookup gives at most one record per pair, each record's market type is the resolved
//   type of one of its token's pairs, and a token is marked supported exactly when one of its pairs is;
// - the DEX search keeps at most 20 results, those with the most liquidity, highest first;
// - the SOL/USD price is the answer's "solana"."usd" number and a cached price answers without a request;
// - pool candles come sorted by time, one per row of six numbers with that row's numbers, or the one fixed refusal;
// and the same body read twice writes the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/portfolio/ohlcv.hpp"
#include "commands/portfolio/sol_usd.hpp"
#include "commands/portfolio/token_prices.hpp"
#include "commands/portfolio/token_search.hpp"
#include "core/json/parse.hpp"
#include "fuzz/answer_client.hpp"
#include "fuzz/check.hpp"
#include "fuzz/second_reading.hpp"

using quindarex::fuzz::check;
namespace portfolio = quindarex::portfolio;
namespace json = quindarex::json;

namespace {

// Takes the body in two steps, text to JSON value and value to pairs. A failure of either gives
// nullopt, on which the entry point drops the input, so a refused lookup answer is no finding.
std::optional<std::vector<portfolio::DexScreenerPair>> read_pairs(const std::string& body) {
    auto parsed = json::parse(body);
    if (!parsed.ok()) return std::nullopt;
    auto pairs = json::read<std::vector<portfolio::DexScreenerPair>>(parsed.value());
    if (!pairs.ok()) return std::nullopt;
    return std::move(pairs).value();
}

// An absent dex_id goes in as an empty text and absent labels as an empty list, so a pair lacking
// them still resolves to something that price_records can compare with the stored dex_id.
std::string market_of(const portfolio::DexScreenerPair& p) {
    return portfolio::resolve_market_type(p.dex_id.value_or(""), p.labels.value_or(std::vector<std::string>{}));
}

// Merges the pairs one at a time in the body's order, then holds every record against all pairs.
// The text returned lets the entry point compare two readings of one body.
std::string price_records(const std::vector<portfolio::DexScreenerPair>& pairs) {
    portfolio::TokenPriceMap records;
    for (const auto& p : pairs) portfolio::merge_price_pair(records, p);
    check(records.size() <= pairs.size(), "more price records than pairs");
    std::vector<portfolio::TokenPrice> list;
    for (const auto& [mint, rec] : records) {
        check(rec.mint == mint, "a price record under another mint", mint);
        bool from_pair = false;
        bool any_supported = false;
        // A record may stem from several pairs of one token, so all of them are scanned. With one
        // pair resolving to a supported type and another to an unsupported one, either type may
        // stand in the record, but the flag has to be true.
        for (const auto& p : pairs) {
            // The test for a missing base token has to come first, as its address is read right
            // after.
            if (!p.base_token || p.base_token->address != mint) continue;
            const std::string market = market_of(p);
            // An empty dex_id equals no string, so a record without a market type leaves from_pair
            // false and is a finding.
            from_pair = from_pair || rec.dex_id == market;
            any_supported = any_supported || portfolio::is_market_supported(market);
        }
        check(from_pair, "a market type no pair of the token resolves to", rec.dex_id.value_or("(none)"));
        check(rec.quindarex_supported == any_supported, "a supported flag no pair of the token gives", mint);
        list.push_back(rec);
    }
    // The map's order is not the answer's; sort so that two reads compare.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.mint < b.mint; });
    std::string written = portfolio::write_token_prices(list);
    check(json::parse(written).ok(), "written price records are not JSON", written);
    return written;
}

// Checks the ranking on results built here from the pairs' liquidity alone, so the order and the
// cut are tested without a search request.
void search_cut(const std::vector<portfolio::DexScreenerPair>& pairs) {
    std::vector<portfolio::TokenSearchResult> results;
    for (const auto& p : pairs) {
        portfolio::TokenSearchResult r;
        // The mint is the result's position in the body, "0" for the first. It survives the
        // ranking, so the checks below can tell the original order and which results were dropped.
        r.mint = std::to_string(results.size());
        r.liquidity_usd = portfolio::liquidity_usd(p.liquidity);
        results.push_back(std::move(r));
    }
    auto ranked = portfolio::rank_search_results(results);
    // A list no longer than kSearchResults has to survive whole, and a longer one has to fill the
    // cut exactly.
    check(ranked.size() == std::min(results.size(), portfolio::kSearchResults), "the search cut does not hold");
    // A result without liquidity counts as 0, so it ties with one that states 0.
    auto liq = [](const portfolio::TokenSearchResult& r) { return r.liquidity_usd.value_or(0.0); };
    for (std::size_t i = 1; i < ranked.size(); ++i) {
        check(liq(ranked[i - 1]) >= liq(ranked[i]), "search results not by liquidity, highest first");
        // Ties keep the body's order: liquidities 5, 9, 5 have to come out as mints 1, 0, 2. The
        // mints are compared as numbers because as text "10" would sort before "9".
        if (liq(ranked[i - 1]) == liq(ranked[i])) {
            check(std::stoul(ranked[i - 1].mint) < std::stoul(ranked[i].mint), "equal liquidity changed order");
        }
    }
    // Calling back() on an empty list is undefined, hence the guard. Given the order checked
    // above, the last entry holds the least liquidity kept, and a dropped result may equal it but
    // not exceed it.
    if (!ranked.empty()) {
        for (const auto& r : results) {
            bool kept = std::any_of(ranked.begin(), ranked.end(), [&](const auto& k) { return k.mint == r.mint; });
            check(kept || liq(r) <= liq(ranked.back()), "the search cut dropped a result with more liquidity");
        }
    }
}

// Needs the whole input, first byte included, because answer_from takes the status from it. The
// input must not be empty, or substr(1) throws; the entry point sees to that.
void sol_price(std::string_view input) {
    quindarex::fuzz::AnswerClient client(quindarex::fuzz::answer_from(input));
    portfolio::SolUsdCache cache;
    // A fixed clock gives both calls the same time, so the cached price cannot age between them.
    auto now = [] { return std::uint64_t{1'700'000'000}; };
    auto first = quindarex::fuzz::run(portfolio::get_sol_usd(client, "https://cg.test", cache, now));
    auto expected = portfolio::read_sol_price(std::string(input.substr(1)));
    check(first == expected, "a SOL price that is not the answer's number");
    auto second = quindarex::fuzz::run(portfolio::get_sol_usd(client, "https://cg.test", cache, now));
    // The cache is checked in whole millionths of a dollar: 150250000 has to come back as 150.25.
    // A missing price, or one that comes to 0 millionths, counts as not cached, so the second call
    // has to send its own request.
    const std::uint64_t micro = first ? portfolio::to_micro_usd(*first) : 0;
    if (micro != 0) {
        check(client.requests.size() == 1, "a fresh cached price asked again");
        // The comparison is with the stored millionths and not with the first result, which may
        // carry more decimals than the cache keeps.
        check(second == static_cast<double>(micro) / 1'000'000.0, "a cached price that is not the stored one");
    } else {
        check(client.requests.size() == 2, "no price cached, yet not asked again");
        check(second == first, "the same answer read twice differs");
    }
}

// A second reader's rows: every row of six numbers is one candle with those numbers, in the order of time.
void candles_as_read_again(const std::vector<portfolio::OhlcvCandle>& read, const std::string& body) {
    using quindarex::fuzz::Json;
    const Json text = quindarex::fuzz::second_reading(body);
    const Json* list = &text;
    for (const char* key : {"data", "attributes", "ohlcv_list"}) {
        // Steps down one name at a time; a value that is no object ends the walk. pool_candles has
        // already required an empty result where its own walk finds no row list.
        list = list->is_object() ? quindarex::fuzz::member_of(*list, key) : nullptr;
        if (list == nullptr || list->is_null()) return;
    }
    std::vector<portfolio::OhlcvCandle> rows;
    for (const Json& row : *list) {
        // Shorter rows are left out, and longer ones count by their first six values. The size
        // test also has to precede the range below, which reaches six elements in.
        if (!row.is_array() || row.size() < 6) continue;
        if (!std::all_of(row.begin(), row.begin() + 6, [](const Json& n) { return n.is_number(); })) continue;
        rows.push_back({portfolio::saturating_time(row[0].get<double>()), row[1].get<double>(), row[2].get<double>(),
                        row[3].get<double>(), row[4].get<double>(), row[5].get<double>()});
    }
    // Stable, because candles are compared by position: times 20, 10, 20 give rows 1, 0, 2, and
    // the reader has to keep equal times in that order too.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    check(rows.size() == read.size(), "candles for other rows than the answer's");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& a = read[i];
        const auto& b = rows[i];
        check(a.time == b.time && a.open == b.open && a.high == b.high && a.low == b.low && a.close == b.close &&
                  a.volume == b.volume,
              "a candle read differently", std::to_string(i));
    }
}

// Reads the body twice before judging either result, so refusals are compared as well as candles.
void pool_candles(const std::string& body) {
    auto read = portfolio::read_gecko_candles(body);
    auto again = portfolio::read_gecko_candles(body);
    if (!read.ok()) {
        check(read.error() == "Parse OHLCV response: error decoding response body", "a refusal with another text",
              read.error());
        check(!again.ok() && again.error() == read.error(), "the same answer read twice differs");
        return;
    }
    check(again.ok(), "the same answer read twice differs");
    auto parsed = json::parse(body);
    // This only points into parsed, which therefore has to live as long as the walk.
    const json::Value* list = &parsed.value();
    for (const char* key : {"data", "attributes", "ohlcv_list"}) {
        const json::Value* next = nullptr;
        if (list->is_object()) {
            for (const auto& [k, v] : list->members()) {
                // There is no break, so a name given twice yields its last value, as member_of
                // does in the second reading.
                if (k == key) next = &v;
            }
        }
        if (!next || next->is_null()) {
            check(read->empty(), "candles without a row list");
            return;
        }
        list = next;
    }
    // Only an upper bound, since rows that are not six numbers yield no candle;
    // candles_as_read_again checks the exact count.
    check(read->size() <= list->items().size(), "more candles than rows");
    for (std::size_t i = 1; i < read->size(); ++i) {
        check((*read)[i - 1].time <= (*read)[i].time, "candles not sorted by time");
    }
    candles_as_read_again(*read, body);
    std::string written = portfolio::write_candles(*read);
    check(json::parse(written).ok(), "written candles are not JSON", written);
    check(portfolio::write_candles(*again) == written, "the same answer read twice differs", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no first byte to pick a reader with, and both data[0] and substr(1) rely
    // on there being one.
    if (size == 0 || size > 8192) return 0;
    auto input = quindarex::fuzz::as_text(data, size);
    const std::string body(input.substr(1));
    // The remainder picks the reader: a first byte of 6 gives 2, the SOL price, and 7 gives 3, the
    // candles. Two of the four remainders go to the pair checks.
    switch (data[0] % 4) {
        case 0:
        case 1: {
            auto pairs = read_pairs(body);
            if (!pairs) return 0;
            check(price_records(*pairs) == price_records(*read_pairs(body)), "the same answer read twice differs");
            search_cut(*pairs);
            return 0;
        }
        case 2:
            // The comma runs the void check and then returns 0. Unlike the others, this reader
            // gets the input with its status byte.
            return sol_price(input), 0;
        default:
            return pool_candles(body), 0;
    }
}
