/*
 * Interprets DEX pair data in two stages: record tables say which JSON members are read into the
 * structs, and small pure functions derive values from the filled structs. A venue id and its
 * labels become a market type, which can then be tested for support; nested optionals collapse
 * into one, and price text becomes a number. Missing data stays an empty optional and is not
 * replaced by zero. The pair has two tables, one for each kind of lookup, and they differ in the
 * members they accept. The tables are function-local statics, and the functions keep no other
 * state.
 */
#include "commands/portfolio/dex_records.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace quindarex::portfolio {

namespace {

// Folds ASCII letters only and ignores the locale; other bytes pass unchanged.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares whole labels with both sides folded, so "clmm" matches "CLMM", but "DYN" does not match
// "DYN2".
bool label_is(const std::string& label, std::string_view word) {
    if (label.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (fold(label[i]) != fold(word[i])) return false;
    }
    return true;
}

// An empty label list matches nothing, which leads the venue rules to their plain names.
bool any_label(const std::vector<std::string>& labels, std::string_view word) {
    for (const auto& l : labels) {
        if (label_is(l, word)) return true;
    }
    return false;
}

}  // namespace

// The venue id is compared exactly, in lower case, while labels match in any case. The order of
// the tests decides when several labels apply, not the order of the labels: a meteora pair
// labelled "DBC" and "DYN" gives "meteora-dyn".
std::string resolve_market_type(const std::string& dex_id, const std::vector<std::string>& labels) {
    if (dex_id == "raydium") {
        if (any_label(labels, "clmm")) return "raydium-clmm";
        if (any_label(labels, "cpmm")) return "raydium-cpmm";
        return "raydium";
    }
    if (dex_id == "meteora") {
        if (any_label(labels, "dlmm")) return "meteora-dlmm";
        // Labels are matched whole, so the second version needs a test of its own, as does
        // "DAMMv2" below.
        if (any_label(labels, "DYN") || any_label(labels, "DYN2")) return "meteora-dyn";
        if (any_label(labels, "DBC")) return "meteora-dbc";
        if (any_label(labels, "DAMM") || any_label(labels, "DAMMv2")) return "meteora-damm-v2";
        return "meteora";
    }
    return dex_id;
}

// Expects the result of resolve_market_type, not a raw venue id: "raydium" is refused, but the
// same venue with a "CPMM" label becomes "raydium-cpmm" and is accepted. The comparison is
// case-sensitive. A name added here must match the resolver's spelling exactly.
bool is_market_supported(const std::string& market_type) {
    static constexpr std::string_view supported[] = {"pumpfun",      "pumpswap",        "meteora-dbc",
                                                     "raydium-cpmm", "meteora-damm-v2", "raydium-launchlab"};
    for (auto s : supported) {
        if (market_type == s) return true;
    }
    return false;
}

std::pair<std::optional<std::string>, std::vector<SocialLink>> extract_socials(const std::optional<DexInfo>& info) {
    std::pair<std::optional<std::string>, std::vector<SocialLink>> out;
    if (!info) return out;
    if (info->websites) {
        for (const auto& w : *info->websites) {
            // Entries without a URL are passed over, and the search stops at the first one that
            // has it. An empty URL text counts as present.
            if (w.url) {
                out.first = *w.url;
                break;
            }
        }
    }
    if (info->socials) {
        for (const auto& s : *info->socials) {
            // SocialLink has plain strings, so both optionals must be filled before they are
            // dereferenced. Incomplete entries are dropped and the rest keep their order.
            if (s.type && s.url) out.second.push_back(SocialLink{*s.type, *s.url});
        }
    }
    return out;
}

// The inner member is itself optional, so a present object without the number gives none, just as
// an absent object does. A real 0 is kept.
std::optional<double> liquidity_usd(const std::optional<DexLiquidity>& l) { return l ? l->usd : std::nullopt; }
std::optional<double> change_h24(const std::optional<DexPriceChange>& c) { return c ? c->h24 : std::nullopt; }
std::optional<double> volume_h24(const std::optional<DexVolume>& v) { return v ? v->h24 : std::nullopt; }

// For "-1.5" the sign is taken off, "1.5" is read as 1.5 and the result is negated at the end. The
// text must be used up completely, so "1.5 " and "1.5e" give none.
std::optional<double> parse_price(const std::optional<std::string>& text) {
    // The empty check must come first because the sign test reads the first character.
    if (!text || text->empty()) return std::nullopt;
    std::string_view s = *text;
    bool negative = false;
    // The sign is removed by hand because from_chars does not accept a leading plus. Only one is
    // removed: in "+-5" the remaining minus fails the first-character test below.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A sign with nothing after it is not a number, and the later test reads the first character
    // again.
    if (s.empty()) return std::nullopt;
    // Only the input is folded, so the words passed in must be lower case.
    auto word = [&](std::string_view w) {
        if (s.size() != w.size()) return false;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (fold(s[i]) != w[i]) return false;
        }
        return true;
    };
    double v = 0.0;
    if (word("inf") || word("infinity")) {
        v = std::numeric_limits<double>::infinity();
    } else if (word("nan")) {
        // NaN is returned as a present value, so a caller that compares or sums prices has to
        // handle it apart from none. The same holds for infinity.
        v = std::numeric_limits<double>::quiet_NaN();
    } else {
        // Only digits, one point and an exponent: from_chars alone would also take "nan(...)" and hex forms.
        if (!((s[0] >= '0' && s[0] <= '9') || s[0] == '.')) return std::nullopt;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
        // This comes before the range check, so "1e999x" gives none and not infinity. On overflow
        // from_chars still reports where the number's text ended.
        if (end != s.data() + s.size()) return std::nullopt;
        if (ec == std::errc::result_out_of_range) {
            // Too large becomes infinite and too small zero, as strtod rounds them.
            std::string copy(s);
            // The value is unchanged by from_chars when the range is exceeded, so it is read again
            // here: "1e999" gives infinity and "1e-999" gives 0. The copy supplies the terminating
            // null that strtod needs and a view does not promise.
            v = std::strtod(copy.c_str(), nullptr);
        } else if (ec != std::errc()) {
            return std::nullopt;
        }
    }
    // Negating last also covers the words, so "-inf" gives negative infinity.
    return negative ? -v : v;
}

}  // namespace quindarex::portfolio

namespace quindarex::json {

using namespace portfolio;

// Lists the address alone although the struct also has a name and a symbol; those stay empty when
// a token is read through this table.
const RecordTable<DexToken>& Record<DexToken>::table() {
    static const RecordTable<DexToken> t{"DexToken",
                                         RecordForm::ObjectOrArray,
                                         {
                                             field("address", Presence::Default, &DexToken::address),
                                         }};
    return t;
}

// The record may come as an object or as an array. In the array form members are found by
// position, so the order of fields in these tables matters.
const RecordTable<DexPriceChange>& Record<DexPriceChange>::table() {
    static const RecordTable<DexPriceChange> t{
        "DexPriceChange", RecordForm::ObjectOrArray, {field("h24", Presence::Default, &DexPriceChange::h24)}};
    return t;
}

const RecordTable<DexVolume>& Record<DexVolume>::table() {
    static const RecordTable<DexVolume> t{
        "DexVolume", RecordForm::ObjectOrArray, {field("h24", Presence::Default, &DexVolume::h24)}};
    return t;
}

const RecordTable<DexLiquidity>& Record<DexLiquidity>::table() {
    static const RecordTable<DexLiquidity> t{
        "DexLiquidity", RecordForm::ObjectOrArray, {field("usd", Presence::Default, &DexLiquidity::usd)}};
    return t;
}

const RecordTable<DexInfoWebsite>& Record<DexInfoWebsite>::table() {
    static const RecordTable<DexInfoWebsite> t{
        "DexInfoWebsite", RecordForm::ObjectOrArray, {field("url", Presence::Default, &DexInfoWebsite::url)}};
    return t;
}

// Both members may be missing at this stage; extract_socials drops the incomplete entries later.
const RecordTable<DexInfoSocial>& Record<DexInfoSocial>::table() {
    static const RecordTable<DexInfoSocial> t{"DexInfoSocial",
                                              RecordForm::ObjectOrArray,
                                              {
                                                  field("type", Presence::Default, &DexInfoSocial::type),
                                                  field("url", Presence::Default, &DexInfoSocial::url),
                                              }};
    return t;
}

// JSON names are camel case and differ from the struct members, as with "imageUrl" and image_url.
// The two lists are read through the website and social tables above.
const RecordTable<DexInfo>& Record<DexInfo>::table() {
    static const RecordTable<DexInfo> t{"DexInfo",
                                        RecordForm::ObjectOrArray,
                                        {
                                            field("imageUrl", Presence::Default, &DexInfo::image_url),
                                            field("websites", Presence::Default, &DexInfo::websites),
                                            field("socials", Presence::Default, &DexInfo::socials),
                                        }};
    return t;
}

// The base token is read through Record<DexToken>, so this lookup gets its address but not its
// name or symbol. The chain id is not listed and stays empty.
const RecordTable<DexScreenerPair>& Record<DexScreenerPair>::table() {
    using P = DexScreenerPair;
    static const RecordTable<P> t{"DexScreenerPair",
                                  RecordForm::ObjectOrArray,
                                  {
                                      field("dexId", Presence::Default, &P::dex_id),
                                      field("pairAddress", Presence::Default, &P::pair_address),
                                      field("labels", Presence::Default, &P::labels),
                                      field("priceUsd", Presence::Default, &P::price_usd),
                                      field("priceChange", Presence::Default, &P::price_change),
                                      field("volume", Presence::Default, &P::volume),
                                      field("liquidity", Presence::Default, &P::liquidity),
                                      field("marketCap", Presence::Default, &P::market_cap),
                                      field("fdv", Presence::Default, &P::fdv),
                                      field("baseToken", Presence::Default, &P::base_token),
                                      field("info", Presence::Default, &P::info),
                                  }};
    return t;
}

// Unlike the API records above, both members are required and only the object form is used, which
// suits a struct without optionals.
const RecordTable<SocialLink>& Record<SocialLink>::table() {
    static const RecordTable<SocialLink> t{"SocialLink",
                                           RecordForm::Object,
                                           {
                                               field("type", Presence::Required, &SocialLink::type),
                                               field("url", Presence::Required, &SocialLink::url),
                                           }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::portfolio {

using json::field;
using json::field_by;
using json::Presence;
using json::RecordForm;
using json::RecordTable;

// A second table for the same struct, adding the name and symbol. It is a plain function because
// Record<DexToken> can hold only one table.
const RecordTable<DexToken>& search_token_table() {
    static const RecordTable<DexToken> t{"DexSearchToken",
                                         RecordForm::ObjectOrArray,
                                         {
                                             field("address", Presence::Default, &DexToken::address),
                                             field("name", Presence::Default, &DexToken::name),
                                             field("symbol", Presence::Default, &DexToken::symbol),
                                         }};
    return t;
}

// The base token names its table through field_by; a plain field would use Record<DexToken> and
// leave the name and symbol empty. The nested price, volume, liquidity and info records share
// their tables with the price lookup, so a change there affects both readings.
const RecordTable<DexScreenerPair>& search_pair_table() {
    using P = DexScreenerPair;
    static const RecordTable<P> t{"DexSearchPair",
                                  RecordForm::ObjectOrArray,
                                  {
                                      field("chainId", Presence::Default, &P::chain_id),
                                      field("dexId", Presence::Default, &P::dex_id),
                                      field("labels", Presence::Default, &P::labels),
                                      field("priceUsd", Presence::Default, &P::price_usd),
                                      field("priceChange", Presence::Default, &P::price_change),
                                      field("volume", Presence::Default, &P::volume),
                                      field("liquidity", Presence::Default, &P::liquidity),
                                      field("marketCap", Presence::Default, &P::market_cap),
                                      field_by("baseToken", Presence::Default, &P::base_token, search_token_table),
                                      field("info", Presence::Default, &P::info),
                                  }};
    return t;
}

}  // namespace quindarex::portfolio
