#pragma once

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "core/result.hpp"
#include "core/runtime/asio.hpp"
#include "tls/client.hpp"

namespace quindarex::tls {

using Completion = asio::any_completion_handler<void(boost::system::error_code, std::unique_ptr<HttpResult>)>;

class PendingCompletion;

// The requests still awaited on one execution context. When that context shuts down first (the runtime
// ends while a request is on the network), their handlers are destroyed there, as the context's own
// pending operations are, and the network thread no longer touches the context.
struct CompletionSet {
    std::mutex m;
    bool shut_down = false;
    std::set<PendingCompletion*> pending;
};

class CompletionRegistry : public asio::execution_context::service {
public:
    using key_type = CompletionRegistry;
    static inline asio::execution_context::id id;

    explicit CompletionRegistry(asio::execution_context& ctx)
        : asio::execution_context::service(ctx), set_(std::make_shared<CompletionSet>()) {}
    std::shared_ptr<CompletionSet> set() const { return set_; }

private:
    void shutdown() override;
    std::shared_ptr<CompletionSet> set_;
};

// An awaiting task's completion, finished at most once from any thread through the task's executor.
class PendingCompletion {
public:
    template <class H>
    explicit PendingCompletion(H&& handler) : ex_(asio::get_associated_executor(handler)) {
        auto& ctx = asio::query(ex_, asio::execution::context);
        set_ = asio::use_service<CompletionRegistry>(ctx).set();
        work_.emplace(ex_);
        handler_.emplace(std::forward<H>(handler));
        std::lock_guard lk(set_->m);
        set_->pending.insert(this);
    }
    ~PendingCompletion();
    PendingCompletion(const PendingCompletion&) = delete;
    PendingCompletion& operator=(const PendingCompletion&) = delete;

    void complete(boost::system::error_code ec, HttpResult r);

private:
    friend class CompletionRegistry;

    Executor ex_;
    std::shared_ptr<CompletionSet> set_;
    std::optional<Completion> handler_;
    std::optional<asio::executor_work_guard<Executor>> work_;
};

}  // namespace quindarex::tls
