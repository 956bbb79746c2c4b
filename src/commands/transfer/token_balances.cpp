/*
 * Describes how the balance records are written as JSON and extracts balances from the endpoints'
 * answers. Extraction never fails: a missing or mistyped member falls back to a default, so a
 * malformed answer reads as zero lamports or no tokens. Callers must therefore deal with RPC
 * errors before handing an answer over.
 */
#include "commands/transfer/transfer_commands.hpp"
#include "core/json/write.hpp"

namespace quindarex::json {

using transfer::TokenAccountInfo;
using transfer::TokenBalancesResponse;

const RecordTable<TokenAccountInfo>& Record<TokenAccountInfo>::table() {
    using T = TokenAccountInfo;
    // The order of the fields is the order in which they are written. The table is built once, on
    // the first call, and shared afterwards.
    static const RecordTable<T> t{"TokenAccountInfo",
                                  RecordForm::Object,
                                  {
                                      field("mint", Presence::Required, &T::mint),
                                      field("amount", Presence::Required, &T::amount),
                                      field("decimals", Presence::Required, &T::decimals),
                                      field("symbol", Presence::Default, &T::symbol).omitted_when_absent(),
                                  }};
    return t;
}

const RecordTable<TokenBalancesResponse>& Record<TokenBalancesResponse>::table() {
    using T = TokenBalancesResponse;
    static const RecordTable<T> t{"TokenBalancesResponse",
                                  RecordForm::Object,
                                  {
                                      field("sol_lamports", Presence::Required, &T::sol_lamports),
                                      field("tokens", Presence::Required, &T::tokens),
                                  }};
    return t;
}

}  // namespace quindarex::json

namespace quindarex::transfer {

namespace {

// The member at that key of an object (its last, as for a value held for its content), or null for anything else.
const json::Value& member(const json::Value& v, const char* key) {
    // One shared null stands for whatever is missing, so lookups can be chained without checks: a
    // gap at any level gives null at the end. Results otherwise point into the answer, which must
    // outlive them.
    static const json::Value none;
    const json::Value* found = v.is_object() ? v.find_last(key) : nullptr;
    return found ? *found : none;
}

// Negative numbers, fractions and numbers given as strings are of other kinds and do not pass.
bool non_negative_integer(const json::Value& v) { return v.kind() == json::Value::Kind::UInt; }

}  // namespace

std::string write_token_balances(const TokenBalancesResponse& r) { return json::write(r); }

std::uint64_t lamports_from_balance_answer(const json::Value& answer) {
    const auto& value = member(member(answer, "result"), "value");
    return non_negative_integer(value) ? value.as_uint() : 0;
}

std::vector<TokenAccountInfo> tokens_from_accounts_answer(const json::Value& answer) {
    std::vector<TokenAccountInfo> out;
    const auto& accounts = member(member(answer, "result"), "value");
    if (!accounts.is_array()) return out;
    for (const auto& element : accounts.items()) {
        const auto& info = member(member(member(member(element, "account"), "data"), "parsed"), "info");
        const auto& mint = member(info, "mint");
        const auto& token_amount = member(info, "tokenAmount");
        const auto& amount = member(token_amount, "amount");
        const auto& decimals = member(token_amount, "decimals");
        TokenAccountInfo t;
        t.mint = mint.is_string() ? mint.as_string() : std::string();
        // A missing or non-string amount becomes "0", so the check below drops that account. The
        // comparison is on text, without parsing the number.
        t.amount = amount.is_string() ? amount.as_string() : std::string("0");
        // Only the low eight bits are kept: 9 stays 9, while 256 would become 0.
        t.decimals = non_negative_integer(decimals) ? static_cast<std::uint8_t>(decimals.as_uint() & 0xff) : 0;
        if (t.amount == "0") continue;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace quindarex::transfer
