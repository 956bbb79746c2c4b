#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/http_server.hpp"

namespace quindarex::test {

// Two tokens the market-data service knows, as its pair search and its token lookup answer them: one on a
// market the stream service follows and one on a risky market it does not.
struct DexToken {
    const char* mint;
    const char* name;
    const char* symbol;
    const char* dex_id;
    const char* label;
    double price_usd;
    double change_24h;
    double liquidity_usd;
    double market_cap;
    const char* pair;
};

inline constexpr DexToken kDexFollowed{"LnWLgHpPsmvpia2vWrGi4zB8QXxGRb7dG1oETJCxrRBq",
                                       "Lantern Owl",
                                       "LNOWL",
                                       "pumpswap",
                                       "",
                                       0.00004567,
                                       12.5,
                                       245'000,
                                       4'560'000,
                                       "PairWLLufe1fknN5LPuLXmMCXXnC4H2pPwS2csTQRev1"};
inline constexpr DexToken kDexRisky{"LnRvnt59ggV991x1ErEBxBKMDbykhECmDzRL2QTBAH5N",
                                    "Lantern Raven",
                                    "LNRVN",
                                    "meteora",
                                    "DLMM",
                                    0.0123,
                                    -4.25,
                                    88'000,
                                    1'230'000,
                                    "PairRvnV3nCgD8qGuWPZPzaHrW7eprtQxK3U6ENZgQAN"};

inline nlohmann::json dex_pair(const DexToken& t) {
    nlohmann::json pair = {{"chainId", "solana"},
                           {"dexId", t.dex_id},
                           {"pairAddress", t.pair},
                           {"labels", nlohmann::json::array()},
                           {"baseToken", {{"address", t.mint}, {"name", t.name}, {"symbol", t.symbol}}},
                           {"priceUsd", nlohmann::json(t.price_usd).dump()},
                           {"priceChange", {{"h24", t.change_24h}}},
                           {"volume", {{"h24", t.liquidity_usd * 3}}},
                           {"liquidity", {{"usd", t.liquidity_usd}}},
                           {"marketCap", t.market_cap},
                           {"fdv", t.market_cap * 1.25},
                           {"info",
                            {{"websites", {{{"url", "https://lantern.example"}}}},
                             {"socials", {{{"type", "twitter"}, {"url", "https://x.com/lantern"}}}}}}};
    if (*t.label) pair["labels"].push_back(t.label);
    return pair;
}

// The market-data service on the loopback: the pair search finds both tokens for any query, the token lookup
// knows them by mint; everything else (the other services on the same port) answers an empty object, as the
// server does without a handler.
inline ScriptedResponse dex_answer(const RecordedRequest& r) {
    if (r.target.rfind("/latest/dex/search?", 0) == 0) {
        return ScriptedResponse::json(nlohmann::json{{"pairs", {dex_pair(kDexFollowed), dex_pair(kDexRisky)}}}.dump());
    }
    if (r.target.rfind("/tokens/v1/solana/", 0) == 0) {
        nlohmann::json pairs = nlohmann::json::array();
        for (const DexToken* t : {&kDexFollowed, &kDexRisky}) {
            if (r.target.find(t->mint) != std::string::npos) pairs.push_back(dex_pair(*t));
        }
        return ScriptedResponse::json(pairs.dump());
    }
    return ScriptedResponse::json("{}");
}

}  // namespace quindarex::test
