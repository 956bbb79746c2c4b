#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/runtime/asio.hpp"
#include "sdk/tx/send_target.hpp"
#include "sdk/tx/submit_result.hpp"
#include "tls/client.hpp"

namespace quindarex_sdk::tx {

// The sendTransaction request body as sent, keys sorted; the RPC options add a preflight commitment and ask
// the node for three rebroadcasts, the fast senders for none.
std::string send_transaction_body(std::string_view signed_tx_b64, bool rpc_options);

// One sendTransaction attempt to the target; the signature exactly as the endpoint returned it.
quindarex::Task<SubmitResult<std::string>> send_transaction_b64_to(quindarex::tls::HttpClient& client,
                                                                   const SendTarget& target, std::string signed_tx_b64,
                                                                   const SendHosts& hosts = SendHosts::built_in());

// The single HTTP exchange and the classification of its outcome.
quindarex::Task<SubmitResult<std::string>> send_transaction_b64(
    quindarex::tls::HttpClient& client, std::string endpoint, std::string label, std::string signed_tx_b64,
    std::vector<std::pair<std::string, std::string>> extra_headers, bool rpc_options);

// The first 220 characters (code points) of a text, never cut inside a character.
std::string summarize_body(std::string_view text);

// The kind word of a failure before the response's head arrived, and of one after it.
std::string send_error_kind(const quindarex::tls::TransportError& error);  // "timeout", "connect" or "send"
std::string read_error_kind(const quindarex::tls::TransportError& error);  // "timeout" or "read"

}  // namespace quindarex_sdk::tx
