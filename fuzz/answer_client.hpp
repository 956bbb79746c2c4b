#pragma once

// An HTTP client that answers requests from a script (the last answer repeats), and the loop that runs a
// reader's task to its end on this thread.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/runtime/asio.hpp"
#include "tls/client.hpp"

namespace quindarex::fuzz {

class AnswerClient : public tls::HttpClient {
public:
    explicit AnswerClient(std::vector<tls::HttpResponse> answers) : answers_(std::move(answers)) {}
    explicit AnswerClient(tls::HttpResponse answer) : answers_{std::move(answer)} {}
    std::vector<tls::HttpRequest> requests;

    Task<tls::HttpResult> send(tls::HttpRequest request) override {
        requests.push_back(std::move(request));
        co_return tls::HttpResult(answers_[std::min(requests.size(), answers_.size()) - 1]);
    }

private:
    std::vector<tls::HttpResponse> answers_;
};

// The first byte picks the status (mostly a success), the rest is the body.
inline tls::HttpResponse answer_from(std::string_view input) {
    static constexpr long statuses[] = {200, 200, 200, 200, 201, 299, 300, 400, 401, 404, 429, 500, 502, 503, 199, 0};
    tls::HttpResponse r;
    r.status = input.empty() ? 200 : statuses[static_cast<std::uint8_t>(input[0]) % std::size(statuses)];
    r.body = std::string(input.empty() ? input : input.substr(1));
    return r;
}

template <class T>
Task<void> store_into(Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}

// One loop for the whole run: making one per input costs more than the readers themselves.
template <class T>
T run(Task<T> task) {
    static asio::io_context io;
    io.restart();
    std::optional<T> out;
    asio::co_spawn(io, store_into(std::move(task), &out), [](std::exception_ptr e) {
        if (e) std::rethrow_exception(e);
    });
    io.run();
    return std::move(*out);
}

}  // namespace quindarex::fuzz
