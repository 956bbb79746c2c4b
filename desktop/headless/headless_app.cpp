/*
 * Acts out a desktop window and application in memory. Window calls and test hooks change the same
 * fields under one mutex, so each side sees the other's effect. Stored close and reopen handlers
 * are copied out under the lock and called after it is released, so they may call back into the
 * object.
 */
#include "desktop/headless/headless_app.hpp"

#include <cstdio>
#include <cstdlib>

namespace quindarex::platform {

std::optional<WindowSize> HeadlessWindow::outer_size() {
    std::lock_guard lk(m_);
    if (!readable_) return std::nullopt;
    return size_;
}

std::optional<double> HeadlessWindow::scale_factor() {
    std::lock_guard lk(m_);
    return scale_;
}

Result<void> HeadlessWindow::set_size(WindowSize size) {
    std::lock_guard lk(m_);
    size_ = size;
    // An unreadable size stays unreadable: after set_readable_size(nullopt), setting 800x600
    // changes size() while outer_size() still answers nothing.
    if (readable_) readable_ = size;
    return ok();
}

Result<void> HeadlessWindow::show() {
    std::lock_guard lk(m_);
    visible_ = true;
    return ok();
}

Result<void> HeadlessWindow::hide() {
    std::lock_guard lk(m_);
    visible_ = false;
    focused_ = false;
    return ok();
}

Result<void> HeadlessWindow::set_focus() {
    std::lock_guard lk(m_);
    // A hidden window does not take the focus, though the request still succeeds.
    focused_ = visible_;
    return ok();
}

void HeadlessWindow::on_close_requested(std::function<bool()> handler) {
    std::lock_guard lk(m_);
    close_handler_ = std::move(handler);
}

void HeadlessWindow::set_scale(std::optional<double> s) {
    std::lock_guard lk(m_);
    scale_ = s;
}

void HeadlessWindow::set_readable_size(std::optional<WindowSize> s) {
    std::lock_guard lk(m_);
    readable_ = s;
    if (s) size_ = *s;
}

bool HeadlessWindow::request_close() {
    std::function<bool()> h;
    {
        std::lock_guard lk(m_);
        h = close_handler_;
    }
    // A handler that answers true keeps the window open; with no handler set the window closes.
    if (h && h()) return false;
    std::lock_guard lk(m_);
    visible_ = false;
    return true;
}

bool HeadlessWindow::visible() const {
    std::lock_guard lk(m_);
    return visible_;
}

bool HeadlessWindow::focused() const {
    std::lock_guard lk(m_);
    return focused_;
}

WindowSize HeadlessWindow::size() const {
    std::lock_guard lk(m_);
    return size_;
}

void HeadlessApp::emit(std::string_view event, std::string payload_json) {
    if (sink_) sink_(event, payload_json);
}

Window* HeadlessApp::window(std::string_view label) { return label == "main" ? &window_ : nullptr; }

void HeadlessApp::run_on_main(std::function<void()> f) { f(); }

void HeadlessApp::on_reopen(std::function<void()> handler) {
    std::lock_guard lk(m_);
    reopen_ = std::move(handler);
}

void HeadlessApp::reopen() {
    std::function<void()> h;
    {
        std::lock_guard lk(m_);
        h = reopen_;
    }
    if (h) h();
}

void HeadlessApp::exit(int code) {
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so buffered output
    // could be lost without this.
    std::fflush(stdout);
    std::_Exit(code);
}

}  // namespace quindarex::platform
