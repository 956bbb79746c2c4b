#include <cstdio>
#include <cstdlib>

#include "core/runtime/runtime.hpp"
#include "lib/dispatcher.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/assets.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/gtk_app_menu.hpp"
#include "platform/gtk/gtk_notifier.hpp"
#include "platform/gtk/gtk_tray.hpp"
#include "platform/headless/headless_biometric.hpp"
#include "platform/secret_service.hpp"
#include "platform/spawn.hpp"

using namespace quindarex;

int main() {
    // The context comes first so that a second launch can hand over to the running instance before it touches
    // the settings or the wallets.
    ApplicationContext context = build_context_on_thread();
    platform::gtk::WindowConfig window{context.identifier,    context.window_title, context.window_width,
                                       context.window_height, context.min_width,    context.min_height};
    platform::gtk::WebShell::Options shell;
    shell.assets = platform::gtk::embedded_assets();
    shell.bridge_js = platform::gtk::bridge_script();
    shell.open_external = [](const std::string& uri) { (void)platform::spawn_detached({"xdg-open", uri}); };
    platform::gtk::GtkPlatformApp app(window, std::move(shell));
    if (!app.claim_instance()) return 0;

    Prepared prepared = prepare_settings();
    auto state = make_shared_state(std::move(prepared.config));
    Runtime runtime;

    platform::gtk::GtkNotifier notifier;
    platform::gtk::GtkTray tray;
    platform::gtk::GtkAppMenu app_menu(app);
    platform::SecretServiceStore secrets;
    // Linux has no biometric facility: the check reports it absent.
    platform::HeadlessBiometric biometric;
    PlatformServices platform;
    platform.app = &app;
    platform.notifier = &notifier;
    platform.tray = &tray;
    platform.app_menu = &app_menu;
    platform.secrets = &secrets;
    platform.biometric = &biometric;

    Dispatcher dispatcher(CommandContext{state, &platform, runtime.executor()}, build_command_table());
    app.set_dispatcher(&dispatcher);
    app.on_reopen([&app] {
        if (platform::Window* w = app.window("main")) {
            (void)w->show();
            (void)w->set_focus();
        }
    });
    return app.run([&] {
        if (auto setup = run_setup(platform, runtime.executor(), prepared.tray_flag); !setup.ok()) {
            std::fprintf(stderr, "setup failed: %s\n", setup.error().c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
}
