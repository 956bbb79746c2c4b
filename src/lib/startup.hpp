#pragma once

#include <functional>
#include <string>

#include "lib/command.hpp"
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

// Seams filled by the wallet keystore: move a legacy keystore whose key is in the list; fill an empty list.
void migrate_legacy_keystore(const AppConfig& config);
// Answers the public keys of the keystore files found, in folder order.
std::vector<std::string> scan_wallets_for_startup();

// The application's fixed configuration; built on a thread of its own with an 8 MiB stack.
struct ApplicationContext {
    std::string identifier;
    std::string window_label = "main";
    std::string window_title;
    unsigned window_width = 1100;
    unsigned window_height = 700;
    unsigned min_width = 900;
    unsigned min_height = 600;
};
Result<ApplicationContext> application_context();

// Builds the context on its 8 MiB thread and waits. The two fatal paths end the process:
// the thread cannot be created, or the context fails to build (status 101).
ApplicationContext build_context_on_thread();

// The setup routine, once the event loop is ready and the window "main" exists.
Result<void> run_setup(PlatformServices& platform, Executor ex, bool tray_flag);

// The minimum-size rule: physical size and scale factor in, the new size out when it must grow.
std::optional<platform::WindowSize> grown_window_size(std::optional<platform::WindowSize> outer,
                                                      std::optional<double> scale);

// Seams of the setup routine, filled by their families.
void request_notification_auth(PlatformServices& platform);
Result<void> build_app_menu(PlatformServices& platform);
Result<void> build_tray(PlatformServices& platform);
void start_error_log_load(Executor ex);

}  // namespace quindarex
