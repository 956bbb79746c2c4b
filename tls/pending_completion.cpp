#include "tls/pending_completion.hpp"

namespace quindarex::tls {

void CompletionRegistry::shutdown() {
    std::vector<Completion> handlers;
    std::vector<asio::executor_work_guard<Executor>> work;
    {
        std::lock_guard lk(set_->m);
        set_->shut_down = true;
        for (auto* p : set_->pending) {
            if (p->handler_) handlers.push_back(std::move(*p->handler_));
            if (p->work_) work.push_back(std::move(*p->work_));
            p->handler_.reset();
            p->work_.reset();
        }
        set_->pending.clear();
    }
    // Destroyed outside the lock: a handler's destruction ends its task's frames.
}

PendingCompletion::~PendingCompletion() {
    std::lock_guard lk(set_->m);
    set_->pending.erase(this);
    work_.reset();
}

void PendingCompletion::complete(boost::system::error_code ec, HttpResult r) {
    std::lock_guard lk(set_->m);
    if (set_->shut_down || !handler_) return;
    set_->pending.erase(this);
    auto payload = std::make_unique<HttpResult>(std::move(r));
    // Posted under the lock, so the context cannot start shutting down in between.
    asio::post(ex_, [h = std::move(*handler_), ec, p = std::move(payload), g = std::move(*work_)]() mutable {
        std::move(h)(ec, std::move(p));
    });
    handler_.reset();
    work_.reset();
}

}  // namespace quindarex::tls
