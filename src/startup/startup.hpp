#pragma once

#include <functional>
#include <string>

#include "app_context/app_context.hpp"
#include "framework/command.hpp"
#include "platform/app.hpp"
#include "state/app_config.hpp"

namespace quindarex {

// The settings and the tray flag as start-up prepares them before the state is shared.
struct Prepared {
    AppConfig config;
    bool tray_flag = true;
};

// Steps 1 to 4 of start-up, strictly in order: settings, tray flag, legacy keystore migration, wallet scan.
Prepared prepare_settings();

// Every family's commands, registered once at start-up.
CommandTable build_command_table();

// Builds the application context on its 8 MiB thread and waits. The two fatal paths end the process:
// the thread cannot be created, or the context fails to build (status 101).
AppContext build_context_on_thread(const assets::EmbeddedAssetStore& store);
// The same over an empty store, for programs that serve no interface.
AppContext build_context_on_thread();

// The setup routine, once the event loop is ready and the window "main" exists.
Result<void> run_setup(PlatformServices& platform, Executor ex, bool tray_flag);

// The minimum-size rule: physical size and scale factor in, the new size out when it must grow.
std::optional<platform::WindowSize> grown_window_size(std::optional<platform::WindowSize> outer,
                                                      std::optional<double> scale);

}  // namespace quindarex
