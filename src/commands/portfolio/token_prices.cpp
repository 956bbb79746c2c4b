/*
 * Looks up prices on DexScreener in batches and folds the returned pairs into one record per base
 * token. All mints are checked before the first request, and the batches run one after another
 * into a shared map. A transport failure ends the whole lookup with an error, while an HTTP error
 * status or an undecodable body is logged and costs that batch alone. The records come out in the
 * order of an unordered map, so callers cannot match them to the request by position.
 */
#include "commands/portfolio/token_prices.hpp"

#include "commands/portfolio/market_endpoints.hpp"
#include "core/encoding/base58.hpp"
#include "core/json/parse.hpp"
#include "core/url/percent.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"

namespace quindarex::json {

using portfolio::TokenPrice;

const RecordTable<TokenPrice>& Record<TokenPrice>::table() {
    using T = TokenPrice;
    static const RecordTable<T> t{"TokenPrice",
                                  RecordForm::Object,
                                  {
                                      field("mint", Presence::Required, &T::mint),
                                      field("price_usd", Presence::Nullable, &T::price_usd),
                                      field("price_change_24h", Presence::Nullable, &T::price_change_24h),
                                      field("volume_24h", Presence::Nullable, &T::volume_24h),
                                      field("liquidity_usd", Presence::Nullable, &T::liquidity_usd),
                                      field("market_cap", Presence::Nullable, &T::market_cap),
                                      field("fdv", Presence::Nullable, &T::fdv),
                                      field("dex_id", Presence::Nullable, &T::dex_id),
                                      field("labels", Presence::Required, &T::labels),
                                      field("pair_address", Presence::Nullable, &T::pair_address),
                                      field("image_url", Presence::Nullable, &T::image_url),
                                      field("quindarex_supported", Presence::Required, &T::quindarex_supported),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::portfolio {

namespace {

std::string batch_url(const std::string& base, const std::vector<std::string>& mints, std::size_t from) {
    std::string url = base + "/tokens/v1/solana/";
    // With 65 mints the caller passes 0, 30 and 60, and the URLs carry 30, 30 and 5 mints. The
    // test against the size cuts the last batch short.
    for (std::size_t i = from; i < mints.size() && i < from + kPriceBatch; ++i) {
        // The comparison is with the batch's start and not with 0, or the second batch would begin
        // with a comma. The commas are added outside percent_encode because they separate the
        // mints.
        if (i > from) url += ',';
        url += percent_encode(mints[i]);
    }
    return url;
}

Result<std::vector<DexScreenerPair>> decode_pairs(const std::string& body) {
    QX_TRY(json::Value v, json::parse(body));
    return json::read<std::vector<DexScreenerPair>>(v);
}

}  // namespace

void merge_price_pair(TokenPriceMap& records, DexScreenerPair pair) {
    // Without a base token address there is no record this pair could belong to, so it is skipped.
    if (!pair.base_token || !pair.base_token->address) return;
    // This reference points into the pair. The moves further down take other members, so it stays
    // valid; moving the base token's address would break it.
    const std::string& mint = *pair.base_token->address;
    std::optional<double> price = parse_price(pair.price_usd);
    std::optional<double> liquidity = liquidity_usd(pair.liquidity);
    std::vector<std::string> labels = pair.labels ? std::move(*pair.labels) : std::vector<std::string>{};
    std::string market = resolve_market_type(pair.dex_id.value_or(""), labels);
    // Determined before the market name is moved into the record below.
    bool supported = is_market_supported(market);

    // A new record has no price, so the condition below is true for a token's first pair and fills
    // the record, even when that pair has no liquidity.
    auto [it, fresh] = records.try_emplace(mint);
    TokenPrice& rec = it->second;
    if (fresh) rec.mint = mint;
    // The comparison is strict, so with equal liquidity the earlier priced pair stays. A record
    // with a liquidity of 500 but no price gives way to a pair with 20, because a missing price
    // alone is enough.
    if (liquidity.value_or(0.0) > rec.liquidity_usd.value_or(0.0) || !rec.price_usd) {
        // All market fields are replaced together, including with empty values, so that a record
        // never mixes figures from two pairs.
        rec.price_usd = price;
        rec.price_change_24h = change_h24(pair.price_change);
        rec.volume_24h = volume_h24(pair.volume);
        rec.liquidity_usd = liquidity;
        rec.market_cap = pair.market_cap;
        rec.fdv = pair.fdv;
        rec.dex_id = std::move(market);
        rec.labels = std::move(labels);
        rec.pair_address = std::move(pair.pair_address);
        rec.image_url = pair.info ? std::move(pair.info->image_url) : std::nullopt;
    }
    // This stands outside the branch above so that a supported pair counts even when a more liquid
    // one supplies the figures.
    if (supported) rec.quindarex_supported = true;
}

Task<Result<std::vector<TokenPrice>>> fetch_token_prices(std::string dexscreener_base, std::vector<std::string> mints) {
    std::vector<TokenPrice> out;
    if (mints.empty()) co_return out;
    // A mint goes into the URL's path: "..", "/" or "?" there would change what is asked for.
    for (const auto& mint : mints) {
        if (!is_base58_text(mint)) co_return err("Invalid mint address: " + mint);
    }
    tls::HttpClient& client = tls::client();
    TokenPriceMap records;
    for (std::size_t from = 0; from < mints.size(); from += kPriceBatch) {
        tls::HttpRequest req;
        req.url = batch_url(dexscreener_base, mints, from);
        auto sent = co_await client.send(std::move(req));
        if (!sent.ok()) co_return err("DexScreener request failed: " + sent.error());
        if (sent->status < 200 || sent->status > 299) {
            warn("DexScreener token lookup returned HTTP " + tls::status_text(sent->status));
            // Records from other batches are kept. If every batch ends this way, the caller
            // receives an empty list and no error.
            continue;
        }
        auto pairs = decode_pairs(sent->body);
        if (!pairs.ok()) {
            warn("DexScreener token lookup JSON parse failed: " + pairs.error());
            continue;
        }
        for (auto& p : *pairs) merge_price_pair(records, std::move(p));
    }
    out.reserve(records.size());
    // The record carries its own mint, so nothing is lost when the map's key is left behind.
    for (auto& [mint, rec] : records) out.push_back(std::move(rec));
    co_return out;
}

std::string write_token_prices(const std::vector<TokenPrice>& prices) { return json::write(prices); }

}  // namespace quindarex::portfolio
