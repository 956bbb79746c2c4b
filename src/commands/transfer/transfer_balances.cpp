/*
 * Reads balances for a wallet over JSON-RPC. Both commands first get the endpoint from the
 * configuration and check the key, so a bad key costs no network call. The SOL balance alone takes
 * one request; the combined view runs two side by side and needs only the SOL one to succeed.
 */
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <optional>
#include <tuple>
#include <utility>

#include "commands/transfer/program_ids.hpp"
#include "commands/transfer/rpc_client.hpp"
#include "commands/transfer/transfer_commands.hpp"
#include "tls/client.hpp"

namespace quindarex::transfer {

namespace {

// The endpoint is judged before the key, as the balance commands check them in that order.
Task<Result<std::string>> balance_endpoint(SharedState& state, const std::string& pubkey) {
    // A placeholder, replaced under the lock below.
    Result<std::string> url = err("");
    {
        // The inner scope releases the state lock before the key is checked and before any request
        // goes out, so a slow endpoint does not hold up other users of the state.
        auto s = co_await state.lock();
        url = rpc_url_or_default(s->config.rpc_url);
    }
    if (!url.ok()) co_return url;
    auto key = Address::from_base58(pubkey);
    if (!key.ok()) co_return err("Invalid pubkey: " + key.error());
    co_return url;
}

// Built outside the coroutines: GCC 12 cannot hold a braced initializer list in a coroutine frame.
json::Value balance_params(const std::string& pubkey, const char* commitment) {
    using json::Value;
    return Value::array({Value::string(pubkey), Value::object({{"commitment", Value::string(commitment)}})});
}

json::Value token_accounts_params(const std::string& pubkey) {
    using json::Value;
    // The parameters go by position: owner, filter, options. Filtering on the classic token
    // program means accounts owned by other token programs are not returned.
    return Value::array(
        {Value::string(pubkey), Value::object({{"programId", Value::string(token_program_id().to_base58())}}),
         Value::object({{"commitment", Value::string("confirmed")}, {"encoding", Value::string("jsonParsed")}})});
}

// Wrapped so the parallel group can hold the outcome before it is set.
Task<std::optional<Result<json::Value>>> rpc_call(std::string url, std::string method, json::Value params) {
    co_return co_await rpc_request(tls::client(), std::move(url), std::move(method), std::move(params));
}

}  // namespace

Task<Result<std::uint64_t>> get_sol_balance(SharedStatePtr state, std::string pubkey) {
    QX_CO_TRY(std::string url, co_await balance_endpoint(*state, pubkey));
    // Asks at "processed", while the combined view asks at "confirmed", so the two can briefly
    // differ.
    QX_CO_TRY(json::Value answer,
              co_await rpc_request(tls::client(), url, "getBalance", balance_params(pubkey, "processed")));
    co_return lamports_from_balance_answer(answer);
}

Task<Result<TokenBalancesResponse>> get_token_balances(SharedStatePtr state, std::string pubkey) {
    QX_CO_TRY(std::string url, co_await balance_endpoint(*state, pubkey));
    auto ex = co_await asio::this_coro::executor;
    // Each call reports an exception pointer and an optional outcome. Waiting for all means a
    // failure of one does not cancel the other.
    auto [order, e1, balance, e2, accounts] =
        co_await asio::experimental::make_parallel_group(
            asio::co_spawn(ex, rpc_call(url, "getBalance", balance_params(pubkey, "confirmed")), asio::deferred),
            asio::co_spawn(ex, rpc_call(url, "getTokenAccountsByOwner", token_accounts_params(pubkey)), asio::deferred))
            .async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
    (void)order;
    // Exceptions come first: an outcome is set only if its call did not throw, so dereferencing
    // the balance below relies on these checks.
    if (e1) std::rethrow_exception(e1);
    if (e2) std::rethrow_exception(e2);
    if (!balance->ok()) co_return std::move(*balance).take_error();
    TokenBalancesResponse r;
    r.sol_lamports = lamports_from_balance_answer(**balance);
    if (accounts && accounts->ok()) r.tokens = tokens_from_accounts_answer(**accounts);
    co_return r;
}

}  // namespace quindarex::transfer
