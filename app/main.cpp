#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "assets/serve.hpp"
#include "core/runtime/runtime.hpp"
#include "desktop/gtk/app_icon.hpp"
#include "desktop/gtk/assets.hpp"
#include "desktop/gtk/backend_bindings.hpp"
#include "desktop/gtk/gtk_app.hpp"
#include "desktop/gtk/gtk_app_menu.hpp"
#include "desktop/gtk/gtk_notifier.hpp"
#include "desktop/gtk/gtk_tray.hpp"
#include "desktop/gtk/page_plugins.hpp"
#include "desktop/headless/headless_biometric.hpp"
#include "framework/dispatcher.hpp"
#include "platform/secret_service.hpp"
#include "platform/spawn.hpp"
#include "startup/startup.hpp"
#include "tls/client.hpp"
#include "updater/page_service.hpp"

// Only the tests' build of the app, `quindarex-app-probe`, defines this: the shipped app has no way into its page.
#ifdef QUINDAREX_PAGE_PROBE
#include "app/probe/page_probe.hpp"
#endif
// Only the tests' build defines this too: there the app, like the headless host, takes its outside endpoints from
// the file QUINDAREX_ENDPOINTS names. The shipped app compiles none of it, so no variable can redirect it.
#ifdef QUINDAREX_TEST_ENDPOINTS
#include "core/fs/read_file.hpp"
#include "framework/endpoints.hpp"
#include "tls/client_config.hpp"
#endif

using namespace quindarex;

#ifdef QUINDAREX_TEST_ENDPOINTS
namespace {

// The update feed of the endpoints file: its manifest, a root its server's certificate chains to (trusted besides
// the built-in ones, by a client of the updater's own), and the key its packages are signed with. What the file
// leaves out stays as built.
Result<void> point_updater(updater::UpdaterConfig& config, const EndpointOverrides& overrides,
                           std::unique_ptr<tls::HttpClient>& client) {
    if (overrides.update_url) config.endpoint = *overrides.update_url;
    if (overrides.update_pubkey) {
        QX_TRY(config.key, updater::parse_public_key(*overrides.update_pubkey));
    }
    if (overrides.update_ca_file) {
        auto pem = read_file(*overrides.update_ca_file);
        if (!pem.ok()) return err("update_ca_file: cannot read " + *overrides.update_ca_file + ": " + pem.error());
        tls::ClientConfig c = tls::product_config();
        c.anchors_pem += "\n" + *pem;
        QX_TRY(client, tls::make_client(std::move(c)));
    }
    return ok();
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef QUINDAREX_PAGE_PROBE
    probe::PageProbe page_probe;
#endif
#ifdef QUINDAREX_TEST_ENDPOINTS
    auto endpoints = load_endpoint_overrides();
    if (!endpoints.ok()) {
        std::fprintf(stderr, "%s\n", endpoints.error().c_str());
        return 2;
    }
#endif
    // The context comes first so that a second launch can hand over to the running instance before it touches
    // the settings or the wallets.
    AppContext context = build_context_on_thread(assets::compiled_asset_store());
    // The pinned TLS client (the transfer library's loading, its roots) takes tens of milliseconds. It is built on
    // a thread of its own once the page's first load has finished, ahead of the page's first request: any earlier,
    // its library loading would hold up GTK's, the web view's and the window's own, which share the dynamic
    // loader's lock, and so the page's start. A request that comes first builds it itself. A second launch that
    // hands over never builds it.
    std::jthread build_tls;
    const WindowConfig& main_window = context.config.main_window();
    // GTK has no hidden title bar: the system's title bar carries the product name, which also names the window in
    // the desktop's task switcher.
    WindowConfig window = main_window;
    window.title = context.config.product_name;

    desktop::gtk::DeepLinks links;
    desktop::gtk::WebShell::Options shell;
    std::string policy = context.config.security.content_security_policy;
#ifdef QUINDAREX_PAGE_PROBE
    policy = page_probe.widen_policy(std::move(policy));
#endif
    shell.serve = [store = context.assets, policy](std::string_view url) {
        return assets::serve_request(*store, url, policy);
    };
    shell.bridge_js = desktop::gtk::bridge_script();
    shell.start_path = main_window.url;
    shell.window_label = main_window.label;
    shell.data_dir = (std::filesystem::path(g_get_user_data_dir()) / context.config.identifier / "webview").string();
    // The URL is the opener's one argument, never a shell's text. An opener still busy after a while has most
    // likely started the browser, which then runs on: that counts as opened.
    auto open_url = [](const std::string& uri, std::function<void(Result<void>)> done) {
        platform::spawn_reporting({"xdg-open", uri}, std::chrono::seconds(10), std::move(done));
    };
    shell.open_external = [open_url](const std::string& uri) {
        open_url(uri, [](Result<void> opened) {
            if (!opened.ok()) {
                g_log("quindarex", G_LOG_LEVEL_WARNING, "a link was not opened: %s", opened.error().c_str());
            }
        });
    };
    shell.grants = desktop::gtk::standard_grants();
    shell.after_first_load = [&build_tls] { build_tls = std::jthread([] { (void)tls::client(); }); };

    desktop::gtk::GtkPlatformApp* app_ptr = nullptr;
    desktop::gtk::PagePlugins::Hooks hooks;
    hooks.window = [&app_ptr]() -> GtkWindow* {
        return app_ptr && app_ptr->main_window() ? app_ptr->main_window()->gtk_window() : nullptr;
    };
    hooks.last_press = [&app_ptr]() -> const desktop::gtk::WebShell::Press* {
        return app_ptr && app_ptr->main_window() ? &app_ptr->shell().last_press() : nullptr;
    };
    hooks.open_url = open_url;
    // An installed copy relaunches from its folder's name, which holds the new program after an update; a
    // development build runs its own image again.
    std::error_code exe_error;
    const std::optional<std::filesystem::path> program_dir =
        updater::installed_program_dir(std::filesystem::read_symlink("/proc/self/exe", exe_error));
    const std::string relaunch_path =
        program_dir ? (*program_dir / "bin" / std::string(updater::kProgramName)).string() : "/proc/self/exe";
#ifdef QUINDAREX_TEST_ENDPOINTS
    // The test build answers the version its installed folder names, so that a test can make a newer package of
    // this very program by its version file alone.
    if (program_dir) {
        auto named = updater::check_program_dir(*program_dir);
        auto version = named.ok() ? SemVer::parse(*named) : Result<SemVer>(std::move(named).take_error());
        if (!version.ok()) {
            std::fprintf(stderr, "the installed program's version: %s\n", version.error().c_str());
            return 2;
        }
        context.package.version = *version;
    }
#endif
    std::function<void()> before_relaunch;
#ifdef QUINDAREX_PAGE_PROBE
    before_relaunch = [&page_probe] { page_probe.hand_over(); };
#endif
    hooks.restart = [relaunch_path, before_relaunch] {
        if (before_relaunch) before_relaunch();
        // The new image registers afresh with the session once this one's connection is gone.
        std::string path = relaunch_path;
        char* args[] = {path.data(), nullptr};
        std::fflush(stdout);
        std::fflush(stderr);
        execv(path.c_str(), args);
    };
    updater::PageService* update_service = nullptr;
    hooks.updater = [&update_service](const std::string& name, const json::Value& args,
                                      std::function<void(CommandAnswer)> reply) {
        if (!update_service) return reply(err("Updates are not available in this version of the application"));
        update_service->call(name, args, std::move(reply));
    };
    hooks.exit = [&app_ptr](int code) {
        if (app_ptr) app_ptr->exit(code);
    };
    hooks.save_window_state = [&app_ptr]() -> Result<void> {
        if (!app_ptr || !app_ptr->main_window()) return err("main window not found");
        return app_ptr->main_window()->save_state();
    };
    hooks.restore_window_state = [&app_ptr]() -> Result<void> {
        if (!app_ptr || !app_ptr->main_window()) return err("main window not found");
        return app_ptr->main_window()->restore_state();
    };
    desktop::gtk::PagePlugins plugins(context, links, hooks);
    shell.plugins = [&plugins](const std::string& key, const json::Value& args,
                               std::function<void(CommandAnswer)> reply) { plugins.call(key, args, std::move(reply)); };

    desktop::gtk::GtkPlatformApp app(context.config.identifier, window, desktop::gtk::window_state_path(),
                                     std::move(shell), links);
    app_ptr = &app;
    if (!app.claim_instance(argc, argv)) return 0;
    desktop::gtk::use_window_icon(context.default_window_icon);

    Prepared prepared = prepare_settings();
    auto state = make_shared_state(std::move(prepared.config));
    desktop::gtk::GtkNotifier notifier;
    desktop::gtk::GtkTray tray;
    // The tray is built in the window's setup, on the main thread: its library is opened now on a thread of its own,
    // beside the window's making and the page's start, instead of in the setup while the window waits to show.
    if (prepared.tray_flag) tray.open_library_ahead();
    desktop::gtk::GtkAppMenu app_menu(app, context.assets);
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

    // Declared before the runtime, so that the runtime's threads end before the updater and the platform's services
    // that their tasks may be using.
    std::unique_ptr<tls::HttpClient> update_http;
    std::optional<updater::Updater> update_client;
    std::optional<updater::PageService> update_page;
    Runtime runtime;

    for (const auto& [plugin, settings] : context.config.plugins) {
        if (plugin != "updater") continue;
        auto config = updater::config_from_settings(settings, context.package.version.text(), program_dir);
        if (!config.ok()) {
            g_log("quindarex", G_LOG_LEVEL_WARNING, "updates are off: %s", config.error().c_str());
            break;
        }
#ifdef QUINDAREX_TEST_ENDPOINTS
        if (auto pointed = point_updater(*config, *endpoints, update_http); !pointed.ok()) {
            std::fprintf(stderr, "%s: %s\n", kEndpointsVariable, pointed.error().c_str());
            return 2;
        }
#endif
        // The updater holds the client without building it: the first check builds it, or waits for its build.
        update_client.emplace(std::move(config).value(), update_http ? *update_http : tls::deferred_client());
        update_page.emplace(*update_client, runtime.executor());
        update_service = &*update_page;
    }

    CommandTable commands = build_command_table();
#ifdef QUINDAREX_PAGE_PROBE
    page_probe.hold_commands(commands);
    page_probe.start([&app]() -> WebKitWebView* { return app.main_window() ? app.shell().view() : nullptr; });
#endif
    CommandContext command_context{state, &platform, runtime.executor()};
    command_context.stream_executor = runtime.serial_executor();
#ifdef QUINDAREX_TEST_ENDPOINTS
    command_context.endpoints = std::make_shared<const EndpointOverrides>(std::move(endpoints).value());
#endif
    Dispatcher dispatcher(std::move(command_context), std::move(commands));
    app.set_call_handler(desktop::gtk::dispatcher_calls(dispatcher));
    app.on_reopen([&app] {
        if (platform::Window* w = app.window("main")) {
            (void)w->show();
            (void)w->set_focus();
        }
    });
    return app.run(argc, argv, [&] {
        if (auto setup = run_setup(platform, runtime.executor(), prepared.tray_flag); !setup.ok()) {
            std::fprintf(stderr, "setup failed: %s\n", setup.error().c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
}
