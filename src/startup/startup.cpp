/*
 * Covers the steps of a start: reading the settings, building the command table, building the
 * application context on a thread of its own, and setting up the main window. prepare_settings
 * yields the config and a tray flag, and run_setup takes such a flag. A failed context build ends
 * the process, so its callers see no error, while run_setup returns one for a missing window or
 * failed vibrancy, menu or tray.
 */
#include "startup/startup.hpp"

#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "app_context/build_settings.hpp"
#include "commands/account/register.hpp"
#include "commands/activity/register.hpp"
#include "commands/biometric/register.hpp"
#include "commands/config/register.hpp"
#include "commands/error_log/register.hpp"
#include "commands/notify/notify.hpp"
#include "commands/notify/register.hpp"
#include "commands/portfolio/register.hpp"
#include "commands/stream/register.hpp"
#include "commands/swap/register.hpp"
#include "commands/transfer/register.hpp"
#include "commands/tray/register.hpp"
#include "commands/wallet/register.hpp"
#include "commands/wallet/startup.hpp"
#include "core/runtime/runtime.hpp"
#include "error_log/error_log.hpp"
#include "keystore/keystore.hpp"
#include "settings/settings_file.hpp"
#include "tray/tray.hpp"

namespace quindarex {

Prepared prepare_settings() {
    Prepared p;
    p.config = load_config_from_disk();
    // Read apart from the config: a file refused as settings but still a JSON object keeps its say
    // here, and true stands when the member is missing or not a boolean.
    p.tray_flag = read_bool_from_disk("show_tray_icon", true);
    wallet::migrate_legacy_keystore(p.config);
    if (p.config.wallet_pubkeys.empty()) {
        auto found = wallet::scan_wallet_pubkeys();
        if (!found.empty()) {
            // A failed save is ignored: this run has the found keys, and a later start with an
            // empty list scans again.
            p.config.wallet_pubkeys = std::move(found);
            (void)save_config_to_disk(p.config);
        }
    }
    return p;
}

CommandTable build_command_table() {
    CommandTable t;
    register_config_commands(t);
    register_wallet_commands(t);
    register_biometric_commands(t);
    register_swap_commands(t);
    register_transfer_commands(t);
    register_stream_commands(t);
    register_portfolio_commands(t);
    register_account_commands(t);
    register_error_log_commands(t);
    register_activity_commands(t);
    register_notify_commands(t);
    register_tray_commands(t);
    return t;
}

namespace {
struct ContextThread {
    const assets::EmbeddedAssetStore* store = nullptr;
    Result<AppContext> result = err("not built");
};

void* context_thread_main(void* arg) {
    auto* t = static_cast<ContextThread*>(arg);
    t->result = build_app_context(*t->store);
    if (!t->result.ok()) {
        std::fprintf(stderr, "the generated application context panicked during its creation: %s\n",
                     t->result.error().c_str());
        std::fflush(stderr);
        // Ends the whole process from this thread without running static destructors or exit
        // handlers; streams need not be flushed by it, hence the fflush before.
        std::_Exit(101);
    }
    return nullptr;
}
}  // namespace

AppContext build_context_on_thread(const assets::EmbeddedAssetStore& store) {
    ContextThread t;
    t.store = &store;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
    pthread_t th;
    if (pthread_create(&th, &attr, context_thread_main, &t) != 0) {
        pthread_attr_destroy(&attr);
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        std::exit(101);
    }
    pthread_setname_np(th, "app-context");
    pthread_attr_destroy(&attr);
    // The thread works on the local t, so t may not go out of scope before the join. A failed
    // build never gets past it, which is why value() needs no check.
    pthread_join(th, nullptr);
    return std::move(t.result).value();
}

AppContext build_context_on_thread() {
    static const assets::EmbeddedAssetStore empty;
    return build_context_on_thread(empty);
}

// Answers nothing when the size already meets 900 by 600 times the scale. At scale 1.5 the minimum
// is 1350 by 900, so 1600 by 700 becomes 1600 by 900: each side grows alone and never shrinks.
std::optional<platform::WindowSize> grown_window_size(std::optional<platform::WindowSize> outer,
                                                      std::optional<double> scale) {
    platform::WindowSize size = outer.value_or(platform::WindowSize{1100, 700});
    double s = scale.value_or(1.0);
    auto to_u32 = [](double v) -> std::uint32_t {
        // Written as a negation so that NaN gives 0 as well; the upper clamp is needed because
        // converting an out-of-range double is undefined.
        if (!(v > 0)) return 0;
        if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
            return std::numeric_limits<std::uint32_t>::max();
        }
        return static_cast<std::uint32_t>(v);
    };
    std::uint32_t min_w = to_u32(s * 900.0);
    std::uint32_t min_h = to_u32(s * 600.0);
    if (size.width >= min_w && size.height >= min_h) return std::nullopt;
    return platform::WindowSize{std::max(size.width, min_w), std::max(size.height, min_h)};
}

Result<void> run_setup(PlatformServices& platform, Executor ex, bool tray_flag) {
    platform::Window* w = platform.app ? platform.app->window("main") : nullptr;
    if (!w) return err("main window not found");
    // A failed resize is let pass, while failed vibrancy ends the setup before the menu, close
    // handler and tray are made.
    if (auto grown = grown_window_size(w->outer_size(), w->scale_factor())) (void)w->set_size(*grown);
    if (!w->apply_vibrancy().ok()) return err("Failed to apply vibrancy");
    // Whether the notification service answers is asked on the session bus, which can take up to its timeout
    // while a service starts on demand: the question runs on the runtime, so the window shows without waiting.
    if (platform.notifier) {
        asio::post(ex, [notifier = platform.notifier] { notify::request_notification_auth(*notifier); });
    }
    QX_TRY_VOID(tray::build_app_menu(platform, build_settings::kVersion));
    w->on_close_requested([w] {
        (void)w->hide();
        return true;
    });
    if (tray_flag) QX_TRY_VOID(tray::build_tray(platform));
    // Started last and not awaited: a menu or tray error above returns before it, and setup
    // doesn't report how the load went.
    spawn_detached(ex, error_log::load_from_disk());
    return ok();
}

}  // namespace quindarex
