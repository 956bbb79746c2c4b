#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/app.hpp"

namespace quindarex::platform {

// A window without a display: it keeps its size and visibility so tests can observe them.
class HeadlessWindow : public Window {
public:
    std::optional<WindowSize> outer_size() override;
    std::optional<double> scale_factor() override;
    Result<void> set_size(WindowSize size) override;
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_focus() override;
    Result<void> apply_vibrancy() override { return ok(); }
    void on_close_requested(std::function<bool()> handler) override;

    // Test hooks.
    void set_scale(std::optional<double> s);
    void set_readable_size(std::optional<WindowSize> s);
    // The user asks to close the window; answers whether it closed.
    bool request_close();
    bool visible() const;
    bool focused() const;
    WindowSize size() const;

private:
    mutable std::mutex m_;
    std::optional<WindowSize> readable_{WindowSize{1100, 700}};
    WindowSize size_{1100, 700};
    std::optional<double> scale_{1.0};
    bool visible_ = true;
    bool focused_ = false;
    std::function<bool()> close_handler_;
};

// The application without a display: events go to a sink, the "main loop" is the caller's thread.
class HeadlessApp : public App {
public:
    using EventSink = std::function<void(std::string_view event, const std::string& payload_json)>;
    explicit HeadlessApp(EventSink sink) : sink_(std::move(sink)) {}

    void emit(std::string_view event, std::string payload_json) override;
    Window* window(std::string_view label) override;
    void run_on_main(std::function<void()> f) override;
    void on_reopen(std::function<void()> handler) override;
    [[noreturn]] void exit(int code) override;

    // The user activates the running application again.
    void reopen();
    HeadlessWindow& main_window() { return window_; }

private:
    EventSink sink_;
    HeadlessWindow window_;
    std::mutex m_;
    std::function<void()> reopen_;
};

}  // namespace quindarex::platform
