#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "state/app_state.hpp"

namespace quindarex::transfer {

// One token account of a wallet; `symbol` is written only when present (balances never fill it).
struct TokenAccountInfo {
    std::string mint;
    std::string amount;  // the raw amount in the mint's smallest units, as the endpoint wrote it
    std::uint8_t decimals = 0;
    std::optional<std::string> symbol;
    bool operator==(const TokenAccountInfo&) const = default;
};

struct TokenBalancesResponse {
    std::uint64_t sol_lamports = 0;
    std::vector<TokenAccountInfo> tokens;
    bool operator==(const TokenBalancesResponse&) const = default;
};

// Members in declared order.
std::string write_token_balances(const TokenBalancesResponse& r);

// The answers are read for their content: a member given twice counts by its last value.
// "result" → "value" of a getBalance answer when it is a non-negative integer, else 0.
std::uint64_t lamports_from_balance_answer(const json::Value& answer);
// The non-zero token accounts of a jsonParsed getTokenAccountsByOwner answer, in the order received.
std::vector<TokenAccountInfo> tokens_from_accounts_answer(const json::Value& answer);

// Both build a legacy transaction with the sender as payer and sole signer, sign it with the sender's
// unlocked key and answer its signature once confirmed.
Task<Result<std::string>> send_sol(SharedStatePtr state, std::string from_pubkey, std::string to_address,
                                   std::uint64_t lamports);
Task<Result<std::string>> send_spl_token(SharedStatePtr state, std::string from_pubkey, std::string to_address,
                                         std::string mint, std::uint64_t amount, std::uint8_t decimals);

Task<Result<std::uint64_t>> get_sol_balance(SharedStatePtr state, std::string pubkey);
// The SOL balance and the token accounts, read concurrently; a failed token-account read leaves no tokens.
Task<Result<TokenBalancesResponse>> get_token_balances(SharedStatePtr state, std::string pubkey);

}  // namespace quindarex::transfer

namespace quindarex::json {

template <>
struct Record<transfer::TokenAccountInfo> {
    static const RecordTable<transfer::TokenAccountInfo>& table();
};
template <>
struct Record<transfer::TokenBalancesResponse> {
    static const RecordTable<transfer::TokenBalancesResponse>& table();
};

}  // namespace quindarex::json
