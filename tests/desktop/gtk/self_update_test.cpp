#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/secret/keypair.hpp"
#include "keystore/keystore.hpp"
#include "state/app_config_json.hpp"
#include "tests/commands/transfer/fake_rpc.hpp"
#include "tests/desktop/gtk/app_process.hpp"
#include "tests/desktop/gtk/probe_app.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/tls_server.hpp"
#include "tests/updater/signing.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
namespace tx = quindarex_sdk::tx;
using namespace std::chrono_literals;
using nlohmann::json;
using test::js_text;
using test::ProbeApp;

constexpr const char* kPassphrase = "Copper-Falcon-73-bright";
constexpr const char* kManifestPath = "/desktop/linux-x86_64/update.json";
constexpr const char* kPackagePath = "/packages/next.tar.gz";

constexpr auto kStart = 90s;
constexpr auto kStep = 60s;

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The version one patch above `version` (major.minor.patch).
std::string next_patch(const std::string& version) {
    const auto dot = version.rfind('.');
    return version.substr(0, dot + 1) + std::to_string(std::stoul(version.substr(dot + 1)) + 1);
}

// Every file under a folder with its bytes and mode bits: "unchanged" means equal snapshots.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        auto mode = std::to_string(static_cast<unsigned>(e.symlink_status().permissions()));
        out[fs::relative(e.path(), dir).string()] =
            mode + ":" + (e.is_regular_file() ? test::read_file(e.path()) : std::string("<dir>"));
    }
    return out;
}

std::vector<std::string> entries_of(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Presses the button of the update dialog (in the given state) that carries the text.
std::string press_dialog_button(const std::string& state, const std::string& text) {
    return "const b = [...document.querySelectorAll('[data-update-dialog=" + state +
           "] button')].find((b) => b.textContent.trim() === " + js_text(text) +
           ");"
           "if (!b) throw new Error('no button ' + " +
           js_text(text) + "); b.click(); return true;";
}

// Notes from now on every state the update dialog shows, in order.
constexpr const char* kRecordDialogStates = R"JS(
window.__qxDialogStates = [];
let last = null;
new MutationObserver(() => {
  const state = document.querySelector('[data-update-dialog]')?.getAttribute('data-update-dialog') ?? null;
  if (state !== last && state !== null) window.__qxDialogStates.push(state);
  last = state;
}).observe(document.body, { childList: true, subtree: true, attributes: true });
return true;)JS";

std::string dialog_is(const std::string& state) {
    return "document.querySelector('[data-update-dialog=" + state + "]') !== null";
}

// The app installed as `make install` installs it, into a prefix inside a fresh HOME, with a wallet sealed under a
// passphrase and settings that name it, so that an unlock shows the dashboard. The installed program is the test
// build, which reads the endpoints file: its update feed is a loopback HTTPS server with a root of the test's own,
// offering a package of the next version signed with a key made here; every other outside service is refused or
// a loopback fake.
class SelfUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_env("DISPLAY")) GTEST_SKIP() << "no display";
        if (!has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";

        prefix_ = home_.path() / "prefix";
        ASSERT_EQ(
            test::run_program({"env", std::string("QX_INSTALL_PROGRAM=") + QX_APP_PROBE_BIN,
                               std::string(QX_SOURCE_DIR) + "/scripts/install-app", QX_BUILD_DIR, prefix_.string()}),
            0);
        program_ = prefix_ / "lib" / "quindarex-app";
        current_ = trimmed(test::read_file(program_ / "version"));
        ASSERT_EQ(current_, trimmed(test::read_file(fs::path(QX_BUILD_DIR) / "version")));
        next_ = next_patch(current_);

        // The next release: the installed program folder again, with the next version in its version file, packed
        // as the release step packs it.
        const fs::path stage = home_.path() / "next";
        fs::copy(program_, stage, fs::copy_options::recursive);
        test::write_file(stage / "version", next_ + "\n");
        const fs::path archive = home_.path() / "next.tar.gz";
        ASSERT_EQ(
            test::run_program({"tar", "-czf", archive.string(), "--owner=0", "--group=0", "-C", stage.string(), "."}),
            0);
        package_ = test::read_file(archive);
        ASSERT_FALSE(package_.empty());
        offer(key_.sign(package_, true, "timestamp:1765000000\tfile:next.tar.gz"));
        server_.set_handler([this](const test::RecordedRequest& r) {
            std::lock_guard lk(m_);
            auto it = answers_.find(r.target);
            return it == answers_.end() ? test::ScriptedResponse::text("not found", 404) : it->second;
        });

        auto sealed = wallet::encrypt_keypair(keypair_, kPassphrase);
        ASSERT_TRUE(sealed.ok()) << sealed.error();
        ASSERT_TRUE(wallet::save_keystore(*sealed).ok());
        AppConfig config = AppConfig::default_config();
        config.api_key = "qx_self_update_key";
        config.rpc_url = rpc_.url();
        config.send_mode = "rpc";
        config.wallet_pubkeys = {tx::Address::from(keypair_.pubkey()).to_base58()};
        config.sentry_enabled = false;
        home_.write(".quindarex-app/config.json", config_to_file_text(config));
        rpc_.set_answer("getBalance", R"({"jsonrpc":"2.0","id":1,"result":{"context":{"slot":1},"value":2500000000}})");

        const fs::path ca = home_.path() / "feed-root.pem";
        test::write_file(ca, root_.cert_pem);
        const fs::path endpoints = home_.path() / "endpoints.json";
        test::write_file(endpoints,
                         json{{"stream_url", "ws://127.0.0.1:" + std::to_string(test::refused_port()) + "/v1/ws"},
                              {"dexscreener", market_.url()},
                              {"jupiter", market_.url()},
                              {"coingecko", market_.url()},
                              {"geckoterminal", market_.url()},
                              {"update_url", server_.url(kManifestPath)},
                              {"update_ca_file", ca.string()},
                              {"update_pubkey", key_.public_setting()}}
                             .dump());

        env_ = test::desktop_environment(home_.path());
        env_.push_back("NO_AT_BRIDGE=1");
        env_.push_back("LANGUAGE=en");
        env_.push_back("QUINDAREX_API_BASE=http://127.0.0.1:" + std::to_string(test::refused_port()));
        env_.push_back("QUINDAREX_ENDPOINTS=" + endpoints.string());
    }

    // The feed offers the next version's package with that signature.
    void offer(const std::string& signature) {
        const std::string manifest = json{
            {"version", next_},
            {"url", server_.url(kPackagePath)},
            {"signature", test::base64_of(signature)},
            {"pub_date", "2026-12-01T00:00:00Z"},
            {"notes", "Fixes"}}.dump();
        std::lock_guard lk(m_);
        answers_[kManifestPath] = test::ScriptedResponse::json(manifest);
        answers_[kPackagePath] = test::ScriptedResponse::text(package_);
    }

    std::size_t requests_for(const std::string& path) const {
        const auto all = server_.requests();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const test::RecordedRequest& r) { return r.target == path; }));
    }

    // From the unlock screen to the dashboard's settings view, as the user gets there.
    void unlock_to_settings(ProbeApp& app) {
        ASSERT_TRUE(app.wait_until("document.getElementById('unlock-passphrase') !== null", kStep))
            << app.process().output();
        // The dashboard's price requests, which the page makes itself, are answered inside the page.
        app.answer_prices(150);
        app.eval(test::unlock_script(kPassphrase));
        ASSERT_TRUE(app.wait_until("document.querySelector('[data-screen=dashboard]') !== null", kStep))
            << app.process().output();
        app.eval("document.querySelector('[data-view=settings]').click(); return true;");
        ASSERT_TRUE(app.wait_until("document.querySelector('[data-app-version]') !== null", kStep));
    }

    std::string shown_version(ProbeApp& app) {
        // The version comes from the app after the page is drawn.
        EXPECT_TRUE(app.wait_until("document.querySelector('[data-app-version]').textContent !== 'dev'", kStep));
        return app.eval("return document.querySelector('[data-app-version]').textContent;").get<std::string>();
    }

    test::TempHome home_;
    Keypair keypair_ = Keypair::generate();
    test::FakeRpc rpc_;
    test::HttpServer market_;
    test::SigningKey key_ = test::SigningKey::make();
    // What the server answers outlives the server, whose threads read it until they are joined.
    std::mutex m_;
    std::map<std::string, test::ScriptedResponse> answers_;
    test::TestCert root_ = test::make_cert(test::CertOptions::authority("Update Feed Root"));
    test::TlsIdentity identity_{
        test::make_cert(test::CertOptions::server("feed", {"localhost"}, {"127.0.0.1"}), &root_), {}};
    test::TlsServer server_{identity_};
    fs::path prefix_;
    fs::path program_;
    std::string current_;
    std::string next_;
    std::string package_;
    std::vector<std::string> env_;
};

TEST_F(SelfUpdate, TheMenusCheckOffersTheNextVersionWhichReplacesTheInstalledCopyAndComesBackRunning) {
    // Started by its command, as the desktop entry starts it.
    ProbeApp app(env_, {}, (prefix_ / "bin" / "quindarex-app").string());
    ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
    unlock_to_settings(app);
    if (HasFatalFailure()) return;
    EXPECT_EQ(shown_version(app), current_);

    // The dashboard's own first look offers the update a while after it shows; the user puts it off.
    ASSERT_TRUE(app.wait_until(dialog_is("available"), kStep)) << app.process().output();
    EXPECT_EQ(requests_for(kManifestPath), 1u);
    app.eval(press_dialog_button("available", "Later"));
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-update-dialog]') === null", kStep));

    // "Check for Updates..." of the app menu asks the feed again and offers the same version.
    ASSERT_EQ(test::activate_app_action("custom", "[<'check_updates'>]"), 0);
    ASSERT_TRUE(app.wait_until(dialog_is("available"), kStep)) << app.process().output();
    EXPECT_EQ(requests_for(kManifestPath), 2u);
    const std::string offer =
        app.eval("return document.querySelector('[data-update-dialog=available]').textContent;").get<std::string>();
    EXPECT_NE(offer.find("Version " + next_ + " is ready to install."), std::string::npos) << offer;
    fs::create_directories(QX_ARTIFACTS_DIR);
    const fs::path png = fs::path(QX_ARTIFACTS_DIR) / "real-update-offer-light-en.png";
    EXPECT_TRUE(app.screenshot(png, kStep)) << "the screen never showed the offer in " << png;
    EXPECT_EQ(requests_for(kPackagePath), 0u);

    // Install & Restart: the package is fetched, verified and swapped in, and the app runs again from its folder,
    // the new program, in the same process; its page starts afresh at the unlock screen.
    app.eval(press_dialog_button("available", "Install & Restart"));
    ASSERT_TRUE(app.wait_until("document.getElementById('unlock-passphrase') !== null", kStart))
        << app.process().output();
    EXPECT_TRUE(app.process().running());
    EXPECT_EQ(requests_for(kPackagePath), 1u);
    EXPECT_EQ(trimmed(test::read_file(program_ / "version")), next_);
    // Nothing of the update is left beside the program folder, and the command still names the program in it.
    EXPECT_EQ(entries_of(prefix_ / "lib"), std::vector<std::string>{"quindarex-app"});
    EXPECT_EQ(fs::canonical(prefix_ / "bin" / "quindarex-app"), fs::canonical(program_ / "bin" / "quindarex-app"));

    unlock_to_settings(app);
    if (HasFatalFailure()) return;
    EXPECT_EQ(shown_version(app), next_);
    // The feed's version is now the running one: the menu's check says so, for a few seconds.
    app.eval(kRecordDialogStates);
    ASSERT_EQ(test::activate_app_action("custom", "[<'check_updates'>]"), 0);
    EXPECT_TRUE(app.wait_until("window.__qxDialogStates.includes('up-to-date')", kStep)) << app.process().output();
    EXPECT_EQ(app.eval("return window.__qxDialogStates;"), json::array({"checking", "up-to-date"}));
    EXPECT_EQ(requests_for(kPackagePath), 1u);

    (void)test::activate_app_action("quit");
    auto ended = app.process().wait_exit(kStep);
    ASSERT_TRUE(ended) << "Quit did not end the app";
    EXPECT_EQ(*ended, 0);
}

TEST_F(SelfUpdate, APackageSignedWithAnotherKeyIsRefusedInTheDialogAndTheInstalledCopyStaysAsItWas) {
    offer(test::SigningKey::make().sign(package_));
    const auto before = snapshot(program_);
    ProbeApp app(env_, {}, (prefix_ / "bin" / "quindarex-app").string());
    ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
    unlock_to_settings(app);
    if (HasFatalFailure()) return;
    app.eval("window.__qxFirstDocument = true; return true;");

    // The offer, from the dashboard's first look, is taken; the download is refused by its signature.
    ASSERT_TRUE(app.wait_until(dialog_is("available"), kStep)) << app.process().output();
    app.eval(press_dialog_button("available", "Install & Restart"));
    ASSERT_TRUE(app.wait_until(dialog_is("failed"), kStep)) << app.process().output();
    const std::string shown =
        app.eval("return document.querySelector('[data-update-dialog=failed]').textContent;").get<std::string>();
    EXPECT_NE(shown.find("Update failed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("The update is signed with another key than this application trusts"), std::string::npos)
        << shown;
    EXPECT_EQ(requests_for(kPackagePath), 1u);

    // The app did not restart, and the installed copy is byte for byte what it was, with nothing beside it.
    EXPECT_EQ(app.eval("return window.__qxFirstDocument === true;"), true);
    // Compared whole, not printed: the program is megabytes.
    EXPECT_TRUE(snapshot(program_) == before);
    EXPECT_EQ(entries_of(prefix_ / "lib"), std::vector<std::string>{"quindarex-app"});
    EXPECT_EQ(shown_version(app), current_);

    (void)test::activate_app_action("quit");
    auto ended = app.process().wait_exit(kStep);
    ASSERT_TRUE(ended) << "Quit did not end the app";
    EXPECT_EQ(*ended, 0);
}

// The program as the build made it, in its build folder beside the build's version file, with the same reachable
// feed offering the next version: neither the dashboard's first look nor the menu's check asks the feed, and the
// menu's check says why.
TEST_F(SelfUpdate, TheBuildFoldersProgramSaysUpdatesAreNotAvailableAndAsksTheFeedNothing) {
    ASSERT_TRUE(fs::is_regular_file(fs::path(QX_APP_PROBE_BIN).parent_path().parent_path() / "version"));
    ProbeApp app(env_, {}, QX_APP_PROBE_BIN);
    ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
    unlock_to_settings(app);
    if (HasFatalFailure()) return;
    const std::string answered = "answered plugin:updater|check";
    auto answers = [&] {
        const std::string out = app.process().output();
        std::size_t n = 0;
        for (auto at = out.find(answered); at != std::string::npos; at = out.find(answered, at + 1)) ++n;
        return n;
    };
    // The dashboard's first look.
    ASSERT_TRUE(app.process().wait_for_line(answered, kStep)) << app.process().output();

    ASSERT_EQ(test::activate_app_action("custom", "[<'check_updates'>]"), 0);
    ASSERT_TRUE(app.wait_until(dialog_is("failed"), kStep)) << app.process().output();
    const std::string shown =
        app.eval("return document.querySelector('[data-update-dialog=failed]').textContent;").get<std::string>();
    EXPECT_NE(shown.find("Update check failed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Updates are not available for a development build"), std::string::npos) << shown;
    ASSERT_TRUE(test::eventually([&] { return answers() >= 2; }, kStep)) << app.process().output();
    fs::create_directories(QX_ARTIFACTS_DIR);
    const fs::path png = fs::path(QX_ARTIFACTS_DIR) / "real-update-development-build-light-en.png";
    EXPECT_TRUE(app.screenshot(png, kStep)) << "the screen never showed the refusal in " << png;
    EXPECT_EQ(server_.requests().size(), 0u) << "the development build asked the feed";

    (void)test::activate_app_action("quit");
    auto ended = app.process().wait_exit(kStep);
    ASSERT_TRUE(ended) << "Quit did not end the app";
    EXPECT_EQ(*ended, 0);
}

}  // namespace
}  // namespace quindarex
