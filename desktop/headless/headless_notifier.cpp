/*
 * Plays the desktop's notification service from a script: setters prepare the answers, service
 * calls hand them out, and getters return copies of what was recorded. One mutex guards it all.
 * Callbacks run on the caller's thread before the call returns but after the lock is released, so
 * they may call the notifier again.
 */
#include "desktop/headless/headless_notifier.hpp"

namespace quindarex::platform {

bool HeadlessNotifier::has_native() {
    std::lock_guard lk(m_);
    return native_;
}

void HeadlessNotifier::request_authorization(std::function<void(Result<bool>)> done) {
    std::optional<Result<bool>> answer;
    {
        std::lock_guard lk(m_);
        // Counted even when no answer is set and done is never called, so a test can tell that the
        // request arrived.
        ++auth_requests_;
        answer = auth_answer_;
    }
    if (answer) done(*answer);
}

void HeadlessNotifier::post(NativeNotification n, std::function<void(Result<void>)> done) {
    std::optional<std::string> e;
    {
        std::lock_guard lk(m_);
        // Recorded whatever the outcome, so posted() also holds notifications whose post was
        // answered with an error.
        posted_.push_back(std::move(n));
        e = post_error_;
    }
    if (e) {
        done(err(*e));
    } else {
        done(ok());
    }
}

void HeadlessNotifier::authorization_status(std::function<void(int)> done) {
    std::optional<int> s;
    {
        std::lock_guard lk(m_);
        s = status_;
    }
    if (s) done(*s);
}

std::optional<std::filesystem::path> HeadlessNotifier::resource_dir() {
    std::lock_guard lk(m_);
    return resource_dir_;
}

std::optional<std::filesystem::path> HeadlessNotifier::executable_dir() {
    {
        std::lock_guard lk(m_);
        // Tests the outer optional only: once set_executable_dir() was called its value wins, even
        // nullopt, and the base class is no longer asked.
        if (exe_dir_) return *exe_dir_;
    }
    return Notifier::executable_dir();
}

Result<void> HeadlessNotifier::spawn(const std::vector<std::string>& argv) {
    std::lock_guard lk(m_);
    spawned_.push_back(argv);
    if (argv.empty()) return err("empty command");
    // Compares the exact first argument: with "foo" missing, {"foo", "-v"} fails but
    // {"/usr/bin/foo"} succeeds. The empty check must come first, as argv[0] needs an element.
    if (missing_.count(argv[0])) return err("No such file or directory");
    return ok();
}

void HeadlessNotifier::log(std::string_view line) {
    std::lock_guard lk(m_);
    log_.emplace_back(line);
}

void HeadlessNotifier::set_native(bool native) {
    std::lock_guard lk(m_);
    native_ = native;
}

// The answer is not used up: later requests get it too until another is set.
void HeadlessNotifier::set_authorization_answer(std::optional<Result<bool>> answer) {
    std::lock_guard lk(m_);
    auth_answer_ = std::move(answer);
}

void HeadlessNotifier::set_status(std::optional<int> code) {
    std::lock_guard lk(m_);
    status_ = code;
}

void HeadlessNotifier::set_post_error(std::optional<std::string> text) {
    std::lock_guard lk(m_);
    post_error_ = std::move(text);
}

void HeadlessNotifier::set_resource_dir(std::optional<std::filesystem::path> dir) {
    std::lock_guard lk(m_);
    resource_dir_ = std::move(dir);
}

void HeadlessNotifier::set_executable_dir(std::optional<std::filesystem::path> dir) {
    std::lock_guard lk(m_);
    exe_dir_ = std::move(dir);
}

void HeadlessNotifier::set_missing_program(const std::string& name) {
    std::lock_guard lk(m_);
    missing_.insert(name);
}

std::vector<NativeNotification> HeadlessNotifier::posted() const {
    std::lock_guard lk(m_);
    return posted_;
}

std::vector<std::vector<std::string>> HeadlessNotifier::spawned() const {
    std::lock_guard lk(m_);
    return spawned_;
}

std::vector<std::string> HeadlessNotifier::log_lines() const {
    std::lock_guard lk(m_);
    return log_;
}

int HeadlessNotifier::authorization_requests() const {
    std::lock_guard lk(m_);
    return auth_requests_;
}

}  // namespace quindarex::platform
