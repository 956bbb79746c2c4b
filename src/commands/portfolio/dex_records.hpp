#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/read.hpp"

// The DEX pair records of the DexScreener API and the venue rules applied to them. Every member is optional;
// a member given twice or of another JSON type fails the whole answer that holds the record.
namespace quindarex::portfolio {

struct DexToken {
    std::optional<std::string> address;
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

// One pair as the token-price lookup reads it.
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
};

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
struct Reader<portfolio::DexToken> {
    static Result<portfolio::DexToken> read(const Value& v);
};
template <>
struct Reader<portfolio::DexPriceChange> {
    static Result<portfolio::DexPriceChange> read(const Value& v);
};
template <>
struct Reader<portfolio::DexVolume> {
    static Result<portfolio::DexVolume> read(const Value& v);
};
template <>
struct Reader<portfolio::DexLiquidity> {
    static Result<portfolio::DexLiquidity> read(const Value& v);
};
template <>
struct Reader<portfolio::DexInfoWebsite> {
    static Result<portfolio::DexInfoWebsite> read(const Value& v);
};
template <>
struct Reader<portfolio::DexInfoSocial> {
    static Result<portfolio::DexInfoSocial> read(const Value& v);
};
template <>
struct Reader<portfolio::DexInfo> {
    static Result<portfolio::DexInfo> read(const Value& v);
};
template <>
struct Reader<portfolio::DexScreenerPair> {
    static Result<portfolio::DexScreenerPair> read(const Value& v);
};

}  // namespace quindarex::json
