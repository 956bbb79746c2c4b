#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/http_server.hpp"

namespace quindarex::test {

// The maker's services on one loopback port, as far as a first run needs them: the web app's code exchange,
// which the page calls across origins, and the API's wallet registration, which the backend calls; on demand also
// the API's sell and buy routes, each answering an unsigned transaction.
//
// The exchange answers the API key for the one code it was told to expect and refuses any other with the web
// app's error form; every request is recorded by the underlying server.
class MakerFake {
public:
    static constexpr const char* kExchangePath = "/api/desktop-auth/exchange";
    static constexpr const char* kRegisterPath = "/v1/wallets/register";
    static constexpr const char* kSellPath = "/v1/sell";
    static constexpr const char* kBuyPath = "/v1/buy";

    MakerFake(std::string code, std::string api_key);

    // "http://127.0.0.1:PORT": the origin the page's exchange is routed to and the backend's API base.
    std::string origin() const { return server_.url(); }
    HttpServer& server() { return server_; }

    // From now on every sell request is answered with this unsigned transaction (base64); before, with 404.
    void answer_sells(std::string unsigned_tx_b64);
    // The same for buy requests.
    void answer_buys(std::string unsigned_tx_b64);

    // The first request of that method and path, waited for; none after the timeout.
    std::optional<RecordedRequest> wait_for(const std::string& method, const std::string& path,
                                            std::chrono::milliseconds timeout);

private:
    ScriptedResponse answer(const RecordedRequest& r) const;

    std::string code_;
    std::string api_key_;
    mutable std::mutex m_;
    std::string sell_tx_b64_;
    std::string buy_tx_b64_;
    HttpServer server_;
};

}  // namespace quindarex::test
