#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quindarex::platform {

// What the platform answers to one evaluation: success, or a refusal with or without an error object.
struct BiometricAnswer {
    bool success = false;
    bool has_error = false;
    std::optional<std::string> description;  // the error object's description, when it has one
};

namespace detail {
struct BiometricChannel {
    std::mutex m;
    std::condition_variable cv;
    std::optional<BiometricAnswer> answer;
    bool closed = false;
};
}  // namespace detail

// The one-shot reply handed to the platform; releasing it unsent tells the waiter that no answer will come.
class BiometricReply {
public:
    explicit BiometricReply(std::shared_ptr<detail::BiometricChannel> ch) : ch_(std::move(ch)) {}
    BiometricReply(BiometricReply&& o) noexcept : ch_(std::move(o.ch_)) {}
    BiometricReply& operator=(BiometricReply&& o) noexcept {
        if (this != &o) {
            close();
            ch_ = std::move(o.ch_);
        }
        return *this;
    }
    BiometricReply(const BiometricReply&) = delete;
    BiometricReply& operator=(const BiometricReply&) = delete;
    ~BiometricReply() { close(); }

    // The first answer counts; once sent, the reply is spent.
    void send(BiometricAnswer a) {
        if (!ch_) return;
        {
            std::lock_guard lk(ch_->m);
            if (!ch_->closed && !ch_->answer) ch_->answer = std::move(a);
            ch_->closed = true;
        }
        ch_->cv.notify_all();
        ch_.reset();
    }

private:
    void close() {
        if (!ch_) return;
        {
            std::lock_guard lk(ch_->m);
            ch_->closed = true;
        }
        ch_->cv.notify_all();
        ch_.reset();
    }
    std::shared_ptr<detail::BiometricChannel> ch_;
};

// The receiving side: waits, without a limit, for the answer or for the reply's release.
class BiometricWaiter {
public:
    BiometricWaiter() : ch_(std::make_shared<detail::BiometricChannel>()) {}
    BiometricReply reply() { return BiometricReply(ch_); }
    // None when the reply was released without an answer.
    std::optional<BiometricAnswer> wait() {
        std::unique_lock lk(ch_->m);
        ch_->cv.wait(lk, [&] { return ch_->closed; });
        return ch_->answer;
    }

private:
    std::shared_ptr<detail::BiometricChannel> ch_;
};

// One evaluation context of the platform's biometric check.
class BiometricContext {
public:
    virtual ~BiometricContext() = default;
    virtual bool can_evaluate() = 0;
    // Starts the check; the platform answers through `reply` from any thread, or releases it unanswered.
    virtual void evaluate(std::string_view reason, BiometricReply reply) = 0;
};

// The platform's biometric facility, which may be absent altogether.
class Biometric {
public:
    virtual ~Biometric() = default;
    virtual bool facility_present() = 0;
    // Null when no context can be created.
    virtual std::unique_ptr<BiometricContext> create_context() = 0;
};

}  // namespace quindarex::platform
