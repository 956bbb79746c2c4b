#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/read.hpp"

// The DEX pair records of the DexScreener API and the venue rules applied to them. Every member is optional;
// a member given twice or of another JSON type fails the whole answer that holds the record, and a member that
// the reading does not list is ignored whatever its value.
namespace quindarex::portfolio {

// The token that a pair prices or trades; the price lookup reads its address only.
struct DexToken {
    std::optional<std::string> address;
    std::optional<std::string> name;
    std::optional<std::string> symbol;
};

struct DexPriceChange {
    std::optional<double> h24;
};

struct DexVolume {
    std::optional<double> h24;
};

struct DexLiquidity {
    std::optional<double> usd;
};

struct DexInfoWebsite {
    std::optional<std::string> url;
};

struct DexInfoSocial {
    std::optional<std::string> type;
    std::optional<std::string> url;
};

struct DexInfo {
    std::optional<std::string> image_url;
    std::optional<std::vector<DexInfoWebsite>> websites;
    std::optional<std::vector<DexInfoSocial>> socials;
};

// One DEX pair, as the token-price lookup and the search read it, each by its own table: the price lookup
// leaves out `chain_id`, the search `pair_address` and `fdv`, so neither fails on a member it does not use.
struct DexScreenerPair {
    std::optional<std::string> dex_id;
    std::optional<std::string> pair_address;
    std::optional<std::vector<std::string>> labels;
    std::optional<std::string> price_usd;
    std::optional<DexPriceChange> price_change;
    std::optional<DexVolume> volume;
    std::optional<DexLiquidity> liquidity;
    std::optional<double> market_cap;
    std::optional<double> fdv;
    std::optional<DexToken> base_token;
    std::optional<DexInfo> info;
    std::optional<std::string> chain_id;
};

// The search's tables of the pair and its token: their members and positions in the search's answers.
const json::RecordTable<DexScreenerPair>& search_pair_table();
const json::RecordTable<DexToken>& search_token_table();

// One social link of a token in the search results.
struct SocialLink {
    std::string type;
    std::string url;
};

// The market type of a pair: the refined venue of "raydium" and "meteora" pools, any other venue id unchanged.
std::string resolve_market_type(const std::string& dex_id, const std::vector<std::string>& labels);

// Whether the maker's service trades tokens on a venue of this market type.
bool is_market_supported(const std::string& market_type);

// The first website that has a URL, and every social entry that has both a type and a URL.
std::pair<std::optional<std::string>, std::vector<SocialLink>> extract_socials(const std::optional<DexInfo>& info);

// "liquidity"."usd", "priceChange"."h24" and "volume"."h24", none when either level is absent.
std::optional<double> liquidity_usd(const std::optional<DexLiquidity>& l);
std::optional<double> change_h24(const std::optional<DexPriceChange>& c);
std::optional<double> volume_h24(const std::optional<DexVolume>& v);

// A "priceUsd" text read as a decimal float (sign, digits, fraction, exponent, or inf, infinity, nan in any
// letter case); anything else, blanks around it included, gives none.
std::optional<double> parse_price(const std::optional<std::string>& text);

}  // namespace quindarex::portfolio

namespace quindarex::json {

template <>
struct Record<portfolio::DexToken> {
    static const RecordTable<portfolio::DexToken>& table();
};
template <>
struct Record<portfolio::DexPriceChange> {
    static const RecordTable<portfolio::DexPriceChange>& table();
};
template <>
struct Record<portfolio::DexVolume> {
    static const RecordTable<portfolio::DexVolume>& table();
};
template <>
struct Record<portfolio::DexLiquidity> {
    static const RecordTable<portfolio::DexLiquidity>& table();
};
template <>
struct Record<portfolio::DexInfoWebsite> {
    static const RecordTable<portfolio::DexInfoWebsite>& table();
};
template <>
struct Record<portfolio::DexInfoSocial> {
    static const RecordTable<portfolio::DexInfoSocial>& table();
};
template <>
struct Record<portfolio::DexInfo> {
    static const RecordTable<portfolio::DexInfo>& table();
};
template <>
struct Record<portfolio::DexScreenerPair> {
    static const RecordTable<portfolio::DexScreenerPair>& table();
};
template <>
struct Record<portfolio::SocialLink> {
    static const RecordTable<portfolio::SocialLink>& table();
};

}  // namespace quindarex::json
