#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "state/app_config_json.hpp"
#include "tests/desktop/gtk/app_process.hpp"
#include "tests/support/decimal_comma_locale.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using namespace std::chrono_literals;

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// GTK puts the process under the user's locale at start-up; with a decimal comma the settings must still
// read, so the start-up scan never replaces the user's file with the defaults.
TEST(LocaleStartup, ADecimalCommaLocaleLeavesASettingsFileWithFractionsAsItWas) {
    if (!has_env("DISPLAY")) GTEST_SKIP() << "no display";
    if (!has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    test::DecimalCommaLocale locale;
    ASSERT_EQ(locale.problem(), "");
    test::TempHome home;

    const std::string wallet = "11111111111111111111111111111112";
    AppConfig c = AppConfig::default_config();
    c.api_key = "key";
    c.rpc_url = "https://rpc.example/";
    c.wallet_pubkeys = {wallet};
    c.strategy.target_profit_pct = 37.5;
    c.quick_buy_amounts_sol = {0.05, 0.25, 1.5};
    const std::string text = config_to_file_text(c);
    home.write(".quindarex-app/config.json", text);
    // A keystore on disk: with unreadable settings the start-up scan would refill the list and save.
    home.write(".quindarex-app/wallets/11111111111111111111111111111113.keystore.json", "{}");

    std::vector<std::string> env = {"HOME=" + home.path().string(),
                                    "XDG_DATA_HOME=" + (home.path() / ".local/share").string(),
                                    "XDG_RUNTIME_DIR=" + home.path().string(),
                                    "G_MESSAGES_DEBUG=quindarex",
                                    "XDG_CONFIG_HOME=" + (home.path() / ".config").string(),
                                    "XDG_CACHE_HOME=" + (home.path() / ".cache").string()};
    for (auto& e : locale.env()) env.push_back(e);
    test::AppProcess app(QX_APP_BIN, env);
    ASSERT_TRUE(app.wait_for_line("answered load_config", 60s)) << app.output();

    (void)test::run_program({"gdbus", "call", "--session", "--dest", "io.quindarex.Quindarex", "--object-path",
                             "/io/quindarex/Quindarex", "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"});
    auto status = app.wait_exit(10s);
    ASSERT_TRUE(status) << "Quit did not end the process";
    EXPECT_EQ(home.read(".quindarex-app/config.json"), text);
}

}  // namespace
}  // namespace quindarex
