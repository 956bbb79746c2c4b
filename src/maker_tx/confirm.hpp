#pragma once

#include <chrono>
#include <string>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "tls/client.hpp"

namespace quindarex::maker_tx {

// How the confirmation poller paces itself: one status request per interval, until the limit has passed.
struct ConfirmTiming {
    std::chrono::milliseconds interval{2000};
    std::chrono::milliseconds limit{30000};
};

// The getSignatureStatuses request body, keys sorted.
std::string signature_status_body(const std::string& signature);

// Polls the JSON-RPC endpoint (rpc_url_or_default of rpc_url, whose refusal it answers) until the signature is
// confirmed, has failed on chain, or the limit has passed; failures and time-outs go to the error log.
Task<Result<void>> confirm_transaction(tls::HttpClient& client, std::string rpc_url, std::string signature,
                                       ConfirmTiming timing = {});

}  // namespace quindarex::maker_tx
