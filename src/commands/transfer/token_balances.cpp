#include "commands/transfer/transfer_commands.hpp"
#include "core/json/write.hpp"

namespace quindarex::transfer {

namespace {

// The member at that key of an object, or null for anything else.
const nlohmann::json& member(const nlohmann::json& v, const char* key) {
    static const nlohmann::json none;
    if (!v.is_object()) return none;
    auto it = v.find(key);
    return it == v.end() ? none : *it;
}

bool non_negative_integer(const nlohmann::json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

}  // namespace

std::string write_token_balances(const TokenBalancesResponse& r) {
    json::Writer w;
    w.begin_object();
    w.key("sol_lamports").uinteger(r.sol_lamports);
    w.key("tokens").begin_array();
    for (const auto& t : r.tokens) {
        w.begin_object();
        w.key("mint").string(t.mint);
        w.key("amount").string(t.amount);
        w.key("decimals").uinteger(t.decimals);
        if (t.symbol) w.key("symbol").string(*t.symbol);
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return w.take();
}

std::uint64_t lamports_from_balance_answer(const nlohmann::json& answer) {
    const auto& value = member(member(answer, "result"), "value");
    return non_negative_integer(value) ? value.get<std::uint64_t>() : 0;
}

std::vector<TokenAccountInfo> tokens_from_accounts_answer(const nlohmann::json& answer) {
    std::vector<TokenAccountInfo> out;
    const auto& accounts = member(member(answer, "result"), "value");
    if (!accounts.is_array()) return out;
    for (const auto& element : accounts) {
        const auto& info = member(member(member(member(element, "account"), "data"), "parsed"), "info");
        const auto& mint = member(info, "mint");
        const auto& token_amount = member(info, "tokenAmount");
        const auto& amount = member(token_amount, "amount");
        const auto& decimals = member(token_amount, "decimals");
        TokenAccountInfo t;
        t.mint = mint.is_string() ? mint.get<std::string>() : std::string();
        t.amount = amount.is_string() ? amount.get<std::string>() : std::string("0");
        t.decimals =
            non_negative_integer(decimals) ? static_cast<std::uint8_t>(decimals.get<std::uint64_t>() & 0xff) : 0;
        if (t.amount == "0") continue;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace quindarex::transfer
