/*
 * Searches DexScreener by free text or by token address and returns one result per token, ranked
 * by liquidity. The form of the trimmed query decides both the URL and the way the answer is
 * decoded: an address lookup is read as a bare list of pairs, a text search as an object that
 * holds them. The two choices have to agree. The pairs are then merged by base token, sorted and
 * cut to a fixed number. A transport failure is an error, whereas an HTTP error status or an
 * undecodable body gives a warning and an empty list.
 */
#include "commands/portfolio/token_search.hpp"

#include <algorithm>
#include <unordered_map>

#include "commands/portfolio/market_endpoints.hpp"
#include "core/encoding/base58.hpp"
#include "core/encoding/utf8.hpp"
#include "core/json/parse.hpp"
#include "core/url/percent.hpp"
#include "tls/client.hpp"
#include "tls/http_status.hpp"

namespace quindarex::json {

using portfolio::DexSearchResponse;
using portfolio::TokenSearchResult;

template <>
struct Record<DexSearchResponse> {
    // The pairs are read with search_pair_table, the table decode_search also uses for the bare
    // list, so both answer forms decode a pair alike.
    static const RecordTable<DexSearchResponse>& table() {
        static const RecordTable<DexSearchResponse> t{
            "DexSearchResponse",
            RecordForm::ObjectOrArray,
            {field_by("pairs", Presence::Default, &DexSearchResponse::pairs, portfolio::search_pair_table)}};
        return t;
    }
};

const RecordTable<TokenSearchResult>& Record<TokenSearchResult>::table() {
    using T = TokenSearchResult;
    static const RecordTable<T> t{"TokenSearchResult",
                                  RecordForm::Object,
                                  {
                                      field("mint", Presence::Required, &T::mint),
                                      field("name", Presence::Required, &T::name),
                                      field("symbol", Presence::Required, &T::symbol),
                                      field("price_usd", Presence::Nullable, &T::price_usd),
                                      field("price_change_24h", Presence::Nullable, &T::price_change_24h),
                                      field("market_cap", Presence::Nullable, &T::market_cap),
                                      field("volume_24h", Presence::Nullable, &T::volume_24h),
                                      field("liquidity_usd", Presence::Nullable, &T::liquidity_usd),
                                      field("image_url", Presence::Nullable, &T::image_url),
                                      field("dex_id", Presence::Nullable, &T::dex_id),
                                      field("labels", Presence::Required, &T::labels),
                                      field("quindarex_supported", Presence::Required, &T::quindarex_supported),
                                      field("website", Presence::Nullable, &T::website),
                                      field("socials", Presence::Required, &T::socials),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::portfolio {

namespace {

// The results in the order their tokens first appeared, with an index by mint.
struct SearchMerge {
    std::vector<TokenSearchResult> results;
    // Holds positions and not pointers, because the vector may reallocate as it grows. Results are
    // only appended during merging; reordering them before the last pair is merged would make the
    // positions wrong.
    std::unordered_map<std::string, std::size_t> index;
};

// Overwrites all that depends on the chosen pair. The mint, name, symbol and supported flag are
// left to the caller, so a token keeps the name and symbol from its first pair even when a later
// pair replaces the rest.
void take_pair_fields(TokenSearchResult& r, DexSearchPair& pair, std::string market, std::vector<std::string> labels,
                      double liquidity) {
    r.price_usd = parse_price(pair.price_usd);
    r.price_change_24h = change_h24(pair.price_change);
    r.market_cap = pair.market_cap;
    r.volume_24h = volume_h24(pair.volume);
    // The caller has already turned a missing liquidity into 0, so the result holds 0 here and not
    // an empty value.
    r.liquidity_usd = liquidity;
    // Copied and not moved, so that pair.info is still intact when extract_socials reads it below.
    r.image_url = pair.info ? pair.info->image_url : std::nullopt;
    r.dex_id = std::move(market);
    r.labels = std::move(labels);
    auto [website, socials] = extract_socials(pair.info);
    r.website = std::move(website);
    r.socials = std::move(socials);
}

void merge_search_pair(SearchMerge& m, DexSearchPair pair, bool search_form) {
    if (!pair.base_token || !pair.base_token->address) return;
    // A text search is not limited to one chain, so pairs from other chains, or with no chain
    // given, are dropped here. An address lookup names Solana in its URL and needs no such test.
    if (search_form && pair.chain_id != std::optional<std::string>("solana")) return;
    const std::string mint = *pair.base_token->address;
    std::vector<std::string> labels = pair.labels ? std::move(*pair.labels) : std::vector<std::string>{};
    std::string market = resolve_market_type(pair.dex_id.value_or(""), labels);
    bool supported = is_market_supported(market);
    double liquidity = liquidity_usd(pair.liquidity).value_or(0.0);

    auto found = m.index.find(mint);
    // The first pair seen for a token creates its result whatever its liquidity, and fixes its
    // place in the list.
    if (found == m.index.end()) {
        TokenSearchResult r;
        r.mint = mint;
        r.name = pair.base_token->name.value_or("");
        r.symbol = pair.base_token->symbol.value_or("");
        take_pair_fields(r, pair, std::move(market), std::move(labels), liquidity);
        r.quindarex_supported = supported;
        // The size is read before the push and so equals the position the new result will take: 0
        // for the first, 1 for the second.
        m.index.emplace(mint, m.results.size());
        m.results.push_back(std::move(r));
        return;
    }
    TokenSearchResult& r = m.results[found->second];
    // Only strictly higher liquidity replaces the figures: 100 followed by 250 switches to the
    // later pair, 100 followed by 100 keeps the earlier one. Unlike in merge_price_pair, a missing
    // price plays no part.
    if (liquidity > r.liquidity_usd.value_or(0.0))
        take_pair_fields(r, pair, std::move(market), std::move(labels), liquidity);
    // Applies to pairs that lost the comparison too, and the flag is not cleared again.
    if (supported) r.quindarex_supported = true;
}

Result<std::vector<DexSearchPair>> decode_search(const std::string& body, bool search_form) {
    QX_TRY(json::Value v, json::parse(body));
    if (!search_form) return json::read_list_by(v, search_pair_table());
    QX_TRY(DexSearchResponse r, json::read<DexSearchResponse>(v));
    // An object without pairs means that nothing matched; it is not treated as a decoding failure.
    return r.pairs ? std::move(*r.pairs) : std::vector<DexSearchPair>{};
}

}  // namespace

bool is_address_query(std::string_view query) {
    // A 32-byte Solana address takes 32 to 44 characters in base58. The length test is needed
    // because a short word such as "cat" is also made of base58 characters but should go to the
    // text search.
    return query.size() >= 32 && query.size() <= 44 && is_base58_text(query);
}

std::string search_url(const std::string& dexscreener_base, std::string_view query) {
    // The address needs no percent-encoding because base58 consists of letters and digits only.
    if (is_address_query(query)) return dexscreener_base + "/tokens/v1/solana/" + std::string(query);
    return dexscreener_base + "/latest/dex/search?q=" + percent_encode(query);
}

std::vector<TokenSearchResult> rank_search_results(std::vector<TokenSearchResult> results) {
    // The stable sort leaves tokens of equal liquidity in the order they first appeared; a missing
    // value ranks as 0.
    std::stable_sort(results.begin(), results.end(), [](const TokenSearchResult& a, const TokenSearchResult& b) {
        return a.liquidity_usd.value_or(0.0) > b.liquidity_usd.value_or(0.0);
    });
    // The cut comes after the sort so that the least liquid tokens are the ones dropped.
    if (results.size() > kSearchResults) results.resize(kSearchResults);
    return results;
}

Task<Result<std::vector<TokenSearchResult>>> search_tokens_dex(std::string dexscreener_base, std::string query) {
    std::vector<TokenSearchResult> none;
    // Spaces around a pasted address would fail the base58 test and turn it into a text search. A
    // query of nothing but whitespace is answered below without a request.
    const std::string trimmed(trim_whitespace(query));
    if (trimmed.empty()) co_return none;
    // Tested on the same trimmed text that search_url receives, so the decoder expects the form
    // that the URL asks for.
    const bool search_form = !is_address_query(trimmed);
    tls::HttpRequest req;
    req.url = search_url(dexscreener_base, trimmed);
    auto sent = co_await tls::client().send(std::move(req));
    if (!sent.ok()) co_return err("DexScreener search failed: " + sent.error());
    if (sent->status < 200 || sent->status > 299) {
        warn("DexScreener search returned HTTP " + tls::status_text(sent->status));
        co_return none;
    }
    auto pairs = decode_search(sent->body, search_form);
    if (!pairs.ok()) {
        warn(std::string(search_form ? "DexScreener search JSON parse failed: "
                                     : "DexScreener token search JSON parse failed: ") +
             pairs.error());
        co_return none;
    }
    SearchMerge merge;
    // The order of the pairs matters, since the first one for a token supplies its name and symbol
    // and wins ties in liquidity.
    for (auto& p : *pairs) merge_search_pair(merge, std::move(p), search_form);
    co_return rank_search_results(std::move(merge.results));
}

std::string write_search_results(const std::vector<TokenSearchResult>& results) { return json::write(results); }

}  // namespace quindarex::portfolio
