#include "commands/swap/trade_request.hpp"

namespace quindarex::swap {

nlohmann::json quick_buy_body(const std::string& mint, double amount, const std::string& input,
                              std::uint16_t slippage_bps, const std::string& user_pubkey, const std::string& send_mode,
                              std::uint64_t tip_lamports) {
    nlohmann::json body = nlohmann::json::object();
    body["amount"] = amount;
    body["input"] = input;
    body["mint"] = mint;
    body["send_mode"] = send_mode;
    body["slippage_bps"] = slippage_bps;
    body["tip_lamports"] = tip_lamports;
    body["user_pubkey"] = user_pubkey;
    return body;
}

nlohmann::json buy_more_body(const std::string& mint, std::uint64_t amount_units, const std::string& user_pubkey,
                             const TradeSettings& settings) {
    nlohmann::json body = nlohmann::json::object();
    body["amount_in_total"] = amount_units;
    body["input"] = "SOL";
    body["mint"] = mint;
    body["send_mode"] = settings.send_mode;
    body["slippage_bps"] = settings.slippage_bps;
    body["tip_lamports"] = settings.tip_lamports;
    body["user_pubkey"] = user_pubkey;
    return body;
}

nlohmann::json partial_sell_body(const std::string& mint, std::uint64_t amount_tokens,
                                 const std::optional<nlohmann::json>& market_context, const std::string& user_pubkey,
                                 const TradeSettings& settings) {
    nlohmann::json body = nlohmann::json::object();
    body["amount_tokens"] = amount_tokens;
    if (market_context) body["market_context"] = *market_context;
    body["mint"] = mint;
    body["output"] = "SOL";
    body["send_mode"] = settings.send_mode;
    body["slippage_bps"] = settings.slippage_bps;
    body["tip_lamports"] = settings.tip_lamports;
    body["user_pubkey"] = user_pubkey;
    return body;
}

std::uint64_t sell_amount(std::uint64_t tokens, std::uint32_t pct) {
    if (pct >= 100) return tokens;
    const unsigned __int128 product = static_cast<unsigned __int128>(tokens) * pct;
    return static_cast<std::uint64_t>(product / 100);
}

}  // namespace quindarex::swap
