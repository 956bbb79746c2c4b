#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quindarex::platform {

struct WindowSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The one window "main" and what start-up does with it. Sizes are physical pixels.
class Window {
public:
    virtual ~Window() = default;
    virtual std::optional<WindowSize> outer_size() = 0;
    virtual std::optional<double> scale_factor() = 0;
    virtual Result<void> set_size(WindowSize size) = 0;
    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    virtual Result<void> set_focus() = 0;
    // The visual-effect background (a translucent window where the desktop can composite one).
    virtual Result<void> apply_vibrancy() = 0;
    // The handler answers true to prevent the close.
    virtual void on_close_requested(std::function<bool()> handler) = 0;
};

// The application: events to the page, the window, the main loop and the ways the process ends.
class App {
public:
    virtual ~App() = default;
    // payload_json is one JSON text ("null" for an event without payload).
    virtual void emit(std::string_view event, std::string payload_json) = 0;
    virtual Window* window(std::string_view label) = 0;
    // Runs f on the main (event-loop) thread.
    virtual void run_on_main(std::function<void()> f) = 0;
    virtual void on_reopen(std::function<void()> handler) = 0;
    [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace quindarex::platform
