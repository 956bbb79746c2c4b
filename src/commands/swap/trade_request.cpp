/*
 * Turns trade parameters into the JSON text sent to the maker's API. Each kind of trade has a body
 * struct, a Record specialization listing its keys, and a function that fills the struct and
 * writes it. The specializations stand between the structs and the functions because a template
 * must be specialized before the code that uses it. The amount of a partial sell is worked out
 * here too, in integer arithmetic.
 */
#include "commands/swap/trade_request.hpp"

#include "core/json/read.hpp"
#include "core/json/write.hpp"

namespace quindarex::swap {

// Members follow the order of the JSON keys, and quick_buy_body fills them by position. Several
// neighbours are strings, so moving one without changing that call would still compile and put
// values under the wrong keys.
struct QuickBuyBody {
    double amount = 0.0;
    std::string input;
    std::string mint;
    std::string send_mode;
    std::uint16_t slippage_bps = 0;
    std::uint64_t tip_lamports = 0;
    std::string user_pubkey;
};

// The amount is an integer count of units, where a quick buy carries a double.
struct BuyMoreBody {
    std::uint64_t amount_in_total = 0;
    std::string input;
    std::string mint;
    std::string send_mode;
    std::uint16_t slippage_bps = 0;
    std::uint64_t tip_lamports = 0;
    std::string user_pubkey;
};

struct PartialSellBody {
    std::uint64_t amount_tokens = 0;
    std::optional<json::Value> market_context;
    std::string mint;
    std::string output;
    std::string send_mode;
    std::uint16_t slippage_bps = 0;
    std::uint64_t tip_lamports = 0;
    std::string user_pubkey;
};

}  // namespace quindarex::swap

namespace quindarex::json {

using swap::BuyMoreBody;
using swap::PartialSellBody;
using swap::QuickBuyBody;

template <>
struct Record<QuickBuyBody> {
    static const RecordTable<QuickBuyBody>& table() {
        using T = QuickBuyBody;
        // Built on the first call and shared afterwards. Rows stay in ascending key order, which
        // the header promises for the text, so a new key goes in at its sorted place, not at the
        // end.
        static const RecordTable<T> t{"QuickBuyBody",
                                      RecordForm::Object,
                                      {
                                          field("amount", Presence::Required, &T::amount),
                                          field("input", Presence::Required, &T::input),
                                          field("mint", Presence::Required, &T::mint),
                                          field("send_mode", Presence::Required, &T::send_mode),
                                          field("slippage_bps", Presence::Required, &T::slippage_bps),
                                          field("tip_lamports", Presence::Required, &T::tip_lamports),
                                          field("user_pubkey", Presence::Required, &T::user_pubkey),
                                      }};
        return t;
    }
};

template <>
struct Record<BuyMoreBody> {
    static const RecordTable<BuyMoreBody>& table() {
        using T = BuyMoreBody;
        static const RecordTable<T> t{"BuyMoreBody",
                                      RecordForm::Object,
                                      {
                                          field("amount_in_total", Presence::Required, &T::amount_in_total),
                                          field("input", Presence::Required, &T::input),
                                          field("mint", Presence::Required, &T::mint),
                                          field("send_mode", Presence::Required, &T::send_mode),
                                          field("slippage_bps", Presence::Required, &T::slippage_bps),
                                          field("tip_lamports", Presence::Required, &T::tip_lamports),
                                          field("user_pubkey", Presence::Required, &T::user_pubkey),
                                      }};
        return t;
    }
};

template <>
struct Record<PartialSellBody> {
    static const RecordTable<PartialSellBody>& table() {
        using T = PartialSellBody;
        // market_context is the one key that may be missing from the body; the rest are required.
        static const RecordTable<T> t{
            "PartialSellBody",
            RecordForm::Object,
            {
                field("amount_tokens", Presence::Required, &T::amount_tokens),
                field("market_context", Presence::Default, &T::market_context).omitted_when_absent(),
                field("mint", Presence::Required, &T::mint),
                field("output", Presence::Required, &T::output),
                field("send_mode", Presence::Required, &T::send_mode),
                field("slippage_bps", Presence::Required, &T::slippage_bps),
                field("tip_lamports", Presence::Required, &T::tip_lamports),
                field("user_pubkey", Presence::Required, &T::user_pubkey),
            }};
        return t;
    }
};

}  // namespace quindarex::json

namespace quindarex::swap {

// The parameters come in another order than the struct's members: mint is first here but third in
// the body, and user_pubkey moves to the end.
std::string quick_buy_body(const std::string& mint, double amount, const std::string& input, std::uint16_t slippage_bps,
                           const std::string& user_pubkey, const std::string& send_mode, std::uint64_t tip_lamports) {
    return json::write(QuickBuyBody{amount, input, mint, send_mode, slippage_bps, tip_lamports, user_pubkey});
}

std::string buy_more_body(const std::string& mint, std::uint64_t amount_units, const std::string& user_pubkey,
                          const TradeSettings& settings) {
    // The input is fixed to SOL, where a quick buy passes on the caller's choice.
    return json::write(BuyMoreBody{amount_units, "SOL", mint, settings.send_mode, settings.slippage_bps,
                                   settings.tip_lamports, user_pubkey});
}

std::string partial_sell_body(const std::string& mint, std::uint64_t amount_tokens,
                              const std::optional<json::Value>& market_context, const std::string& user_pubkey,
                              const TradeSettings& settings) {
    std::optional<json::Value> context;
    // Contexts with the same content come out with their keys in the same order, however the
    // source arranged them.
    if (market_context) context = json::by_content(*market_context);
    return json::write(PartialSellBody{amount_tokens, std::move(context), mint, "SOL", settings.send_mode,
                                       settings.slippage_bps, settings.tip_lamports, user_pubkey});
}

std::uint64_t sell_amount(std::uint64_t tokens, std::uint32_t pct) {
    // A full sell returns the balance itself, so no remainder stays behind; a percentage above 100
    // is capped the same way.
    if (pct >= 100) return tokens;
    // At 99 percent, 200,000,000,000,000,000 tokens make a product of 19.8 * 10^18, past the
    // 64-bit limit of about 18.4 * 10^18, hence the wider type. Dividing last keeps precision:
    // 1005 tokens at 33 percent give 33165 and then 331, where dividing first would give 330.
    const unsigned __int128 product = static_cast<unsigned __int128>(tokens) * pct;
    return static_cast<std::uint64_t>(product / 100);
}

}  // namespace quindarex::swap
