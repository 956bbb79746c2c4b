#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "assets/serve.hpp"
#include "tests/desktop/gtk/app_process.hpp"
#include "tests/desktop/gtk/maker_fake.hpp"
#include "tests/desktop/gtk/private_bus.hpp"
#include "tests/desktop/gtk/probe_app.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stream_fake.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::AppProcess;
using test::MakerFake;
using test::js_text;
using test::page_script;
using test::ProbeApp;
using test::screen_is;
using test::step_is;

constexpr const char* kCode = "one-time-code-7f3a";
constexpr const char* kApiKey = "qx_live_first_run_key_5c21";
constexpr const char* kPassphrase = "Orbit-Lantern-42-quiet";

// Generous bounds for a loaded two-core runner; every wait ends as soon as its condition holds.
constexpr auto kStart = 90s;
constexpr auto kStep = 60s;

// The exchange's body as the web app reads it: the code, then the verifier.
std::string exchange_body(const std::string& verifier) {
    return R"({"code":")" + std::string(kCode) + R"(","code_verifier":")" + verifier + R"("})";
}

std::string connected_dashboard() { return "document.querySelector('[data-screen=dashboard][data-connected=true]')"; }

std::string button_enabled(const std::string& text) {
    return "[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === " + js_text(text) +
           " && !b.disabled)";
}

std::string alert_is(const std::string& text) {
    return "(document.querySelector('[role=alert]')?.textContent ?? '').trim() === " + js_text(text);
}

std::string base64url_sha256(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char out[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, digest, sizeof digest, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return out;
}

// The sign-in page the app asked the browser to open, taken apart.
struct SignInPage {
    std::string origin, state, challenge;
};

std::optional<SignInPage> parse_sign_in_page(const std::string& url) {
    const std::string marker = "/auth/sign-in?next=";
    auto at = url.find(marker);
    if (at == std::string::npos || url.rfind("https://", 0) != 0) return std::nullopt;
    SignInPage page;
    page.origin = url.substr(0, at);
    const std::string next = assets::percent_decode(url.substr(at + marker.size()));
    const std::string head = "/desktop-auth?state=", mid = "&code_challenge=";
    auto m = next.find(mid);
    if (next.rfind(head, 0) != 0 || m == std::string::npos) return std::nullopt;
    page.state = next.substr(head.size(), m - head.size());
    page.challenge = next.substr(m + mid.size());
    return page;
}

// The real desktop app (its probe build) in a fresh HOME, on a session bus of its own, with the maker's web app and
// API on loopback, and a browser that only notes the pages it is asked to open.
class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        bus_ = std::make_unique<test::PrivateBus>(home_.path() / "bus");
        ASSERT_FALSE(bus_->address().empty()) << "the private session bus did not start";
        bus_env_ = std::make_unique<test::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", bus_->address());

        const fs::path bin = home_.path() / "bin";
        fs::create_directories(bin);
        opened_ = home_.path() / "opened-urls.txt";
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);

        env_ = test::desktop_environment(home_.path());
        env_.push_back(bus_->env_entry());
        // The private bus has no accessibility bus to offer.
        env_.push_back("NO_AT_BRIDGE=1");
        env_.push_back("PATH=" + bin.string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""));
        env_.push_back("QUINDAREX_API_BASE=" + maker_.origin());
        env_.push_back("QX_PROBE_CONNECT_ORIGIN=" + maker_.origin());
        // The dashboard connects to the stream service: a loopback one that only greets.
        const fs::path endpoints = home_.path() / "endpoints.json";
        test::write_file(endpoints, json{{"stream_url", stream_.url()}}.dump());
        env_.push_back("QUINDAREX_ENDPOINTS=" + endpoints.string());
        fs::create_directories(QX_ARTIFACTS_DIR);
    }

    void shot(ProbeApp& app, const std::string& name) {
        const fs::path png = fs::path(QX_ARTIFACTS_DIR) / ("firstrun-" + name + ".png");
        EXPECT_TRUE(app.screenshot(png, kStep)) << "the screen never showed the page's state for " << png;
    }

    // The pages the browser was asked to open; a line still being written does not count yet.
    std::vector<std::string> opened_urls() const {
        std::string text = test::read_file(opened_);
        text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    fs::path config_dir() const { return home_.path() / ".quindarex-app"; }

    // The web app's origin is a build constant; the page's exchange goes to the loopback web app instead, and the
    // address the page meant is kept to compare with the sign-in page's origin.
    void route_exchange(ProbeApp& app) {
        app.eval(
            "window.__qxExchangeUrls = []; const real = window.fetch.bind(window);"
            "window.fetch = (input, init) => {"
            "  const url = typeof input === 'string' ? input : input.url;"
            "  if (!url.endsWith('" +
            std::string(MakerFake::kExchangePath) +
            "')) return real(input, init);"
            "  window.__qxExchangeUrls.push(url);"
            "  return real(" +
            js_text(maker_.origin() + MakerFake::kExchangePath) +
            ", init);"
            "}; return true;");
    }

    struct Attempt {
        SignInPage page;
        std::string verifier, state;
    };

    // Presses Sign In on the first step and answers what the attempt left: the page the browser was asked to
    // open, and the verifier and state kept in the page's storage.
    std::optional<Attempt> begin_sign_in(ProbeApp& app) {
        const auto failed = [&](const std::string& what) {
            ADD_FAILURE() << what << "\n" << app.process().output();
            return std::nullopt;
        };
        if (!app.wait_until(step_is("api-key"), kStep)) return failed("the first step did not show");
        // The callback is only taken while the first step listens for it.
        if (!app.process().wait_for_line("answered plugin:event|listen", kStep)) return failed("no listener");
        route_exchange(app);
        const std::size_t before = opened_urls().size();
        app.eval(page_script("return qx.click('Sign In');"));
        if (!test::eventually([&] { return opened_urls().size() > before; }, kStep)) return failed("no page opened");
        if (!app.wait_until("document.body.textContent.includes('Waiting for sign in...')", kStep)) {
            return failed("no waiting display");
        }
        EXPECT_EQ(opened_urls().size(), before + 1);
        auto page = parse_sign_in_page(opened_urls().back());
        if (!page) return failed("not a sign-in page: " + opened_urls().back());

        // The attempt kept its verifier and state; the page carries the state and the verifier's S256 challenge.
        json stored = app.eval(
            "return [localStorage.getItem('quindarex_pkce_verifier'),"
            " localStorage.getItem('quindarex_pkce_state')];");
        if (!stored[0].is_string() || !stored[1].is_string()) return failed("nothing stored: " + stored.dump());
        Attempt a{*page, stored[0], stored[1]};
        EXPECT_EQ(a.verifier.size(), 43u);
        EXPECT_EQ(a.page.state, a.state);
        EXPECT_EQ(a.state.size(), 36u);
        EXPECT_EQ(a.page.challenge, base64url_sha256(a.verifier));
        return a;
    }

    // Starts the app as the system does for a callback URL. The start sequence exchanges before the page is
    // reachable, so it is held at its first command until the exchange is routed.
    std::unique_ptr<ProbeApp> start_with(const std::string& url) {
        std::vector<std::string> env = env_;
        env.push_back("QX_PROBE_HOLD=get_error_log");
        auto app = std::make_unique<ProbeApp>(env, std::vector<std::string>{url});
        EXPECT_TRUE(app->wait_for_page(kStart)) << app->process().output();
        EXPECT_TRUE(app->process().wait_for_line("holding get_error_log", kStep)) << app->process().output();
        route_exchange(*app);
        EXPECT_TRUE(app->release("get_error_log"));
        return app;
    }

    std::string callback_url(const std::string& state) const {
        return "quindarex://auth/callback?code=" + std::string(kCode) + "&state=" + state;
    }

    // Quits through the app's menu action, as a user does, and answers the app's log.
    std::string quit(std::unique_ptr<ProbeApp>& app) {
        (void)test::activate_app_action("quit");
        auto ended = app->process().wait_exit(kStep);
        EXPECT_TRUE(ended) << "Quit did not end the app";
        EXPECT_EQ(ended.value_or(-1), 0);
        std::string log = app->process().output();
        app.reset();
        return log;
    }

    json settings() const { return json::parse(test::read_file(config_dir() / "config.json"), nullptr, false); }
    // The stored API key; null while the settings file holds none or is not there yet.
    json stored_api_key() const {
        json s = settings();
        return s.is_object() ? s.value("api_key", json()) : json();
    }

    test::TempHome home_;
    MakerFake maker_{kCode, kApiKey};
    test::HttpServer rpc_;
    test::FakeStreamServer stream_{nullptr};
    std::unique_ptr<test::PrivateBus> bus_;
    // The programs the test runs itself (gdbus) reach the app on its bus.
    std::unique_ptr<test::ScopedEnv> bus_env_;
    fs::path opened_;
    std::vector<std::string> env_;
};

TEST_F(FirstRun, SignsInSetsUpAWalletAndUnlocksItAfterARestart) {
    auto app = std::make_unique<ProbeApp>(env_);
    ASSERT_TRUE(app->wait_for_page(kStart)) << app->process().output();
    auto attempt = begin_sign_in(*app);
    ASSERT_TRUE(attempt);
    const std::string verifier = attempt->verifier, state = attempt->state;
    const SignInPage* page = &attempt->page;

    // The browser hands the code back as the system does: by launching the app with the callback URL, which the
    // running instance takes over.
    AppProcess callback(std::vector<std::string>{QX_APP_BIN, callback_url(state)}, env_);
    auto status = callback.wait_exit(kStep);
    ASSERT_TRUE(status) << "the second launch kept running";
    EXPECT_EQ(*status, 0) << callback.output();

    auto exchange = maker_.wait_for("POST", MakerFake::kExchangePath, kStep);
    ASSERT_TRUE(exchange) << app->process().output();
    EXPECT_EQ(exchange->body, exchange_body(verifier));
    EXPECT_EQ(exchange->header("content-type"), "application/json");
    EXPECT_FALSE(exchange->header("x-api-key"));
    EXPECT_EQ(app->eval("return window.__qxExchangeUrls;"), json::array({page->origin + MakerFake::kExchangePath}));

    ASSERT_TRUE(app->wait_until(step_is("wallet"), kStep)) << app->eval(page_script("return qx.alert();")).dump();
    // A finished sign-in leaves no attempt behind.
    EXPECT_EQ(app->eval("return [localStorage.getItem('quindarex_pkce_verifier'),"
                        " localStorage.getItem('quindarex_pkce_state')];"),
              json::array({nullptr, nullptr}));

    app->eval(page_script("return qx.click('Generate New');"));
    ASSERT_TRUE(app->wait_until(button_enabled("Generate & Encrypt"), kStep));
    // A weak passphrase is refused before anything is made.
    app->eval(
        page_script("qx.type('input[type=password]', 0, 'password1'); qx.type('input[type=password]', 1,"
               " 'password1'); return true;"));
    app->eval(page_script("return qx.click('Generate & Encrypt');"));
    ASSERT_TRUE(app->wait_until(alert_is("Passphrase is too weak. Use a mix of letters, numbers, and symbols."), kStep))
        << app->eval(page_script("return qx.alert();")).dump();
    EXPECT_FALSE(fs::exists(config_dir() / "wallets") && !fs::is_empty(config_dir() / "wallets"));
    shot(*app, "2-weak-passphrase");

    app->eval(page_script("qx.type('input[type=password]', 0, " + js_text(kPassphrase) +
                     "); qx.type('input[type=password]', 1, " + js_text(kPassphrase) + "); return true;"));
    shot(*app, "3-wallet");
    app->eval(page_script("return qx.click('Generate & Encrypt');"));
    ASSERT_TRUE(app->wait_until(step_is("strategy"), kStep)) << app->eval(page_script("return qx.alert();")).dump();

    // The new wallet is registered with the maker's API under the key of the sign-in, proven by its signature.
    auto registration = maker_.wait_for("POST", MakerFake::kRegisterPath, kStep);
    ASSERT_TRUE(registration) << app->process().output();
    EXPECT_EQ(registration->header("x-api-key"), kApiKey);
    json proof = json::parse(registration->body, nullptr, false);
    ASSERT_TRUE(proof.is_object()) << registration->body;
    const std::string wallet = proof.value("wallet_pubkey", "");
    ASSERT_FALSE(wallet.empty()) << registration->body;
    EXPECT_EQ(proof.value("message", "").rfind("quindarex-register:" + wallet + ":", 0), 0u) << registration->body;
    EXPECT_FALSE(proof.contains("label"));

    app->eval(page_script("return qx.type('input[type=number]', 0, '40');"));
    ASSERT_TRUE(app->wait_until("document.querySelectorAll('input[type=number]')[0].value === '40'", kStep));
    shot(*app, "4-strategy");
    app->eval(page_script("return qx.click('Save & Continue');"));
    ASSERT_TRUE(app->wait_until(step_is("rpc"), kStep)) << app->eval(page_script("return qx.alert();")).dump();

    const std::string rpc_url = rpc_.url("/solana");
    app->eval(page_script("return qx.type('[data-step=rpc] input', 0, " + js_text(rpc_url) + ");"));
    ASSERT_TRUE(app->wait_until(button_enabled("Save & Continue"), kStep));
    shot(*app, "5-rpc");
    app->eval(page_script("return qx.click('Save & Continue');"));
    ASSERT_TRUE(app->wait_until(step_is("done"), kStep)) << app->eval(page_script("return qx.alert();")).dump();

    // The user turns crash reports off before opening the dashboard.
    app->eval("document.querySelector('[role=switch]').click(); return true;");
    ASSERT_TRUE(
        app->wait_until("document.querySelector('[role=switch]').getAttribute('aria-checked') === 'false'", kStep));
    shot(*app, "6-done");
    app->answer_prices(150);
    app->eval(page_script("return qx.click('Open Dashboard');"));
    ASSERT_TRUE(app->wait_until(connected_dashboard(), kStep)) << app->process().output();
    shot(*app, "7-dashboard");

    const std::string first_log = quit(app);
    ASSERT_FALSE(HasFailure());

    // On disk: the wallet's keystore, sealed with the passphrase, and the settings with the key, the wallet, the
    // RPC endpoint and the user's choices.
    const fs::path keystore = config_dir() / "wallets" / (wallet + ".keystore.json");
    ASSERT_TRUE(fs::exists(keystore)) << keystore;
    const std::string keystore_text = test::read_file(keystore);
    json sealed = json::parse(keystore_text, nullptr, false);
    ASSERT_TRUE(sealed.is_object()) << keystore_text;
    EXPECT_EQ(sealed["version"], 1);
    EXPECT_EQ(sealed["pubkey"], wallet);
    EXPECT_TRUE(sealed["cipher"]["ciphertext_b64"].is_string());
    EXPECT_EQ(keystore_text.find(kPassphrase), std::string::npos);
    EXPECT_EQ(fs::status(keystore).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    const json settings = this->settings();
    ASSERT_TRUE(settings.is_object());
    // The settings hold the API key: for the user's eyes only.
    EXPECT_EQ(fs::status(config_dir() / "config.json").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_EQ(settings["api_key"], kApiKey);
    EXPECT_EQ(settings["wallet_pubkeys"], json::array({wallet}));
    EXPECT_EQ(settings["rpc_url"], rpc_url);
    EXPECT_EQ(settings["sentry_enabled"], false);
    EXPECT_EQ(settings["strategy"]["target_profit_enabled"], true);
    EXPECT_EQ(settings["strategy"]["target_profit_pct"], 40);
    EXPECT_EQ(settings["strategy"]["stop_loss_enabled"], true);
    EXPECT_EQ(settings["strategy"]["stop_loss_pct"], 15);

    // The restart finds the key and the wallet and asks for the passphrase.
    app = std::make_unique<ProbeApp>(env_);
    ASSERT_TRUE(app->wait_for_page(kStart)) << app->process().output();
    ASSERT_TRUE(app->wait_until(screen_is("unlock"), kStep)) << app->process().output();
    ASSERT_TRUE(app->wait_until("document.getElementById('unlock-passphrase') !== null", kStep));
    shot(*app, "8-unlock");

    app->eval(test::unlock_script("Orbit-Lantern-42-loud"));
    ASSERT_TRUE(app->wait_until(alert_is("Wrong passphrase. Please try again."), kStep))
        << app->eval(page_script("return qx.alert();")).dump();
    EXPECT_TRUE(app->eval("return document.querySelector('[data-screen=unlock]') !== null;").get<bool>());
    shot(*app, "9-wrong-passphrase");

    app->answer_prices(150);
    app->eval(test::unlock_script(kPassphrase));
    ASSERT_TRUE(app->wait_until(connected_dashboard(), kStep)) << app->eval(page_script("return qx.alert();")).dump();
    shot(*app, "10-unlocked");
    // The backend holds the wallet's key again: only an unlocked wallet can prove itself to the maker's API.
    EXPECT_EQ(app->eval("return await window.quindarex.invoke('register_wallet', { walletPubkey: " + js_text(wallet) +
                        " });"),
              nullptr);

    // One exchange in all; four registrations: the new wallet's, each dashboard's connection to the stream, and
    // the one asked for; and no secret of the run in either start's log.
    std::size_t exchanges = 0, registrations = 0;
    // The dashboard's connect may still be registering: wait a while for the fourth.
    for (auto until = std::chrono::steady_clock::now() + kStep;;) {
        exchanges = registrations = 0;
        for (const auto& r : maker_.server().requests()) {
            exchanges += r.method == "POST" && r.target == MakerFake::kExchangePath;
            registrations += r.method == "POST" && r.target == MakerFake::kRegisterPath;
        }
        if (registrations >= 4 || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(exchanges, 1u);
    EXPECT_EQ(registrations, 4u);
    for (const std::string& log : {first_log, app->process().output()}) {
        for (const std::string& secret :
             {std::string(kPassphrase), std::string(kApiKey), std::string(kCode), verifier}) {
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << " stands in the log";
        }
    }
}

// The sign-in finished in the browser after the user had quit: the callback then starts the app, whose start-up
// completes the earlier run's attempt from the page's storage and goes on at the wallet step.
TEST_F(FirstRun, ACallbackThatStartsTheAppCompletesTheAttemptOfTheRunBefore) {
    auto app = std::make_unique<ProbeApp>(env_);
    ASSERT_TRUE(app->wait_for_page(kStart)) << app->process().output();
    auto attempt = begin_sign_in(*app);
    ASSERT_TRUE(attempt);
    quit(app);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(maker_.server().request_count(), 0u);

    // A callback of another attempt is refused at start-up too: nothing is exchanged and the first step shows.
    app = start_with(callback_url("0b7d4f1e-2c3a-4e5f-8a9b-1c2d3e4f5a6b"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(app->wait_until(step_is("api-key"), kStep)) << app->process().output();
    EXPECT_EQ(maker_.server().request_count(), 0u);
    EXPECT_EQ(stored_api_key(), nullptr);
    attempt = begin_sign_in(*app);
    ASSERT_TRUE(attempt);
    quit(app);
    ASSERT_FALSE(HasFailure());

    app = start_with(callback_url(attempt->state));
    ASSERT_FALSE(HasFailure());
    auto exchange = maker_.wait_for("POST", MakerFake::kExchangePath, kStep);
    ASSERT_TRUE(exchange) << app->process().output();
    EXPECT_EQ(exchange->body, exchange_body(attempt->verifier));
    ASSERT_TRUE(app->wait_until(step_is("wallet"), kStep)) << app->process().output();
    EXPECT_EQ(app->eval("return document.querySelectorAll('[data-lit=true]').length;"), 2);
    EXPECT_EQ(stored_api_key(), kApiKey);
    EXPECT_EQ(app->eval("return [localStorage.getItem('quindarex_pkce_verifier'),"
                        " localStorage.getItem('quindarex_pkce_state')];"),
              json::array({nullptr, nullptr}));
    shot(*app, "started-by-callback");
}

}  // namespace
}  // namespace quindarex
