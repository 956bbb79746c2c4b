/*
 * Drives the built desktop app through its real page while loopback fakes stand in for the
 * services around it. The fixture prepares the bus, keystore, settings and endpoint list, and
 * gathers an environment that must be complete before a test starts ProbeApp with it. A test then
 * unlocks the page, pushes service messages through frames_ or acts as a user by scripts, waits
 * for the page to change, and compares what the maker, RPC, stream and notification fakes
 * recorded. It finishes by ending the feed, asking the app to quit and waiting for its process.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/encoding/base64.hpp"
#include "core/secret/keypair.hpp"
#include "keystore/keystore.hpp"
#include "state/app_config_json.hpp"
#include "tests/commands/transfer/fake_rpc.hpp"
#include "tests/desktop/gtk/app_process.hpp"
#include "tests/desktop/gtk/dex_fake.hpp"
#include "tests/desktop/gtk/fake_notification_daemon.hpp"
#include "tests/desktop/gtk/maker_fake.hpp"
#include "tests/desktop/gtk/private_bus.hpp"
#include "tests/desktop/gtk/probe_app.hpp"
#include "tests/desktop/gtk/x11_probe.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stream_fake.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/tls_server.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
namespace tx = quindarex_sdk::tx;
using namespace std::chrono_literals;
using nlohmann::json;
using test::MakerFake;
using test::js_text;
using test::ProbeApp;

// The same value goes into the app's settings and into the maker fake, and the first test searches
// the app's output for it, so it has to be a text that nothing else would print.
constexpr const char* kApiKey = "qx_live_dashboard_key_91d0";
constexpr const char* kPassphrase = "Harbor-Comet-58-steady";

// Generous bounds for a loaded runner; every wait ends as soon as its condition holds.
constexpr auto kStart = 90s;
constexpr auto kStep = 60s;

// Whether the page showed the text at some point since kRecordSeenTexts ran: toasts go again after a while.
std::string page_showed(const std::string& text) {
    // Gives an expression, not a script, so it can be handed to wait_until. It matches part of a
    // recorded text, so a toast whose element also holds other words still counts. window.__qxSeen
    // exists only once kRecordSeenTexts has run on the page.
    return "window.__qxSeen.some((t) => t.includes(" + js_text(text) + "))";
}

// Notes from now on the text of every element the page adds and of every element whose text it changes (a toast
// card stays in place and takes the newest message).
constexpr const char* kRecordSeenTexts = R"JS(
window.__qxSeen = [];
new MutationObserver((records) => {
  for (const r of records) {
    const changed = r.type === 'characterData' ? [r.target.parentNode ?? r.target] : [...r.addedNodes];
    for (const n of changed) if (n.textContent) window.__qxSeen.push(n.textContent);
  }
}).observe(document.body, { childList: true, subtree: true, characterData: true });
return true;)JS";

// Not sent: tells the service's script to read the client's messages until a strategy update has come (the
// fake records every message it reads).
constexpr const char* kAwaitStrategyUpdate = "await-strategy-update";

// Reads and drops other messages until the wanted one comes, and returns false when read_text
// yields nothing more. While it loops, the connection's script takes no further frame, so whatever
// a test pushes after the marker waits until the update has arrived.
bool read_strategy_update(test::FakeStreamConnection& c) {
    while (auto text = c.read_text()) {
        const json message = json::parse(*text, nullptr, false);
        // A text that isn't JSON parses to a discarded value instead of throwing. The is_object
        // test has to come first, since value() throws on anything that isn't an object.
        if (message.is_object() && message.value("type", "") == "update_strategy") return true;
    }
    return false;
}

// For id 41 this gives document.querySelector('[data-position-id="41"]'), an expression whose
// value is null while the row is absent. Callers therefore compare it with null or go on with ?.
// so that a missing row makes a wait continue instead of raising an error.
std::string row_of(int id) { return "document.querySelector('[data-position-id=\"" + std::to_string(id) + "\"]')"; }

// The stream service's TLS identity: a root of the test's own and a leaf for 127.0.0.1 signed by it.
struct StreamIdentity {
    // Members are initialised in the order of declaration, and the leaf's initialiser signs with
    // &root, so root has to stay above leaf.
    test::TestCert root = test::make_cert(test::CertOptions::authority("Live Dashboard Stream Root"));
    test::TestCert leaf = test::make_cert(test::CertOptions::server("stream", {"localhost"}, {"127.0.0.1"}), &root);
    // Only the leaf goes into the server's identity. The root reaches the app by another way, the
    // file that SetUp names as stream_ca_file.
    test::TlsIdentity identity() const { return test::TlsIdentity{leaf, {}}; }
};

// The real desktop app (its test build) in a fresh HOME with a wallet sealed under a passphrase and settings that
// name it, on a session bus of its own with a notification service; the maker's API, the stream service (over TLS,
// its certificate pinned) and the JSON-RPC endpoint are loopback fakes, and every other outside service the
// backend could reach is pointed at a loopback server too.
class LiveDashboard : public ::testing::Test {
protected:
    // The order matters here: the bus starts first, then the variable names it, and only then is
    // the notification fake made, which gets no address of its own. A skip or a failed ASSERT in
    // this method keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        bus_ = std::make_unique<test::PrivateBus>(home_.path() / "bus");
        ASSERT_FALSE(bus_->address().empty()) << "the private session bus did not start";
        // This changes the environment of the test process. The app gets the same bus separately,
        // through the bus entry added to env_ further down.
        bus_env_ = std::make_unique<test::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", bus_->address());
        notifications_ = std::make_unique<test::FakeNotificationDaemon>();
        ASSERT_TRUE(notifications_->running());

        // The wallet as the onboarding leaves it: its keystore (the test's HOME is the app's) and the settings.
        auto sealed = wallet::encrypt_keypair(keypair_, kPassphrase);
        ASSERT_TRUE(sealed.ok()) << sealed.error();
        ASSERT_TRUE(wallet::save_keystore(*sealed).ok());
        // What isn't set below keeps its default. The quick buy test relies on that when it
        // compares the slippage in the request with default_config().
        AppConfig config = AppConfig::default_config();
        config.api_key = kApiKey;
        config.rpc_url = rpc_.url();
        // With this mode the signed transactions go to the JSON-RPC endpoint, which is where the
        // tests look for them.
        config.send_mode = "rpc";
        config.wallet_pubkeys = {wallet_};
        config.sentry_enabled = false;
        home_.write(".quindarex-app/config.json", config_to_file_text(config));
        // The answer is in lamports: 2,500,000,000 / 1,000,000,000 = 2.5 SOL. The wallet page must
        // show 2.5, and at a price of 150 dollars the sidebar must show 2.5 x 150 = $375.00.
        rpc_.set_answer("getBalance", R"({"jsonrpc":"2.0","id":1,"result":{"context":{"slot":1},"value":2500000000}})");

        // Connections to the stream fake take their frames from frames_ by this script. It is set
        // before the app exists, so the app's first connection already runs it.
        stream_.set_default_script(frames_.script());
        const fs::path ca = home_.path() / "stream-root.pem";
        test::write_file(ca, stream_identity_.root.cert_pem);
        const fs::path endpoints = home_.path() / "endpoints.json";
        // The app is told of the root as a file and of the leaf as a pin, so both must come from
        // the one stream_identity_ that the server uses. The four market services share a single
        // loopback server, and a handler set on market_ therefore answers for all of them.
        test::write_file(endpoints, json{{"stream_url", stream_.url()},
                                         {"stream_ca_file", ca.string()},
                                         {"stream_pins", {test::openssl_spki_pin(stream_identity_.leaf)}},
                                         {"dexscreener", market_.url()},
                                         {"jupiter", market_.url()},
                                         {"coingecko", market_.url()},
                                         {"geckoterminal", market_.url()}}
                                        .dump());

        // env_ is only a list until a test hands it to ProbeApp, so entries added after the app
        // has started would have no effect on it.
        env_ = test::desktop_environment(home_.path());
        env_.push_back(bus_->env_entry());
        // Keeps GTK from loading its accessibility bridge, which would look for an accessibility
        // service by way of the session bus.
        env_.push_back("NO_AT_BRIDGE=1");
        // The screenshot is the English one, whatever the runner's own language.
        env_.push_back("LANGUAGE=en");
        env_.push_back("QUINDAREX_API_BASE=" + maker_.origin());
        env_.push_back("QUINDAREX_ENDPOINTS=" + endpoints.string());
        // The screenshots are written here. An existing directory is no error, so the tests can
        // share it.
        fs::create_directories(QX_ARTIFACTS_DIR);
    }

    // Ends the feed before the members are destroyed, so that a connection still waiting for a
    // frame can finish. It also runs after a test that failed halfway. A test that got to its end
    // has called end() already, and this is then a second call.
    void TearDown() override { frames_.end(); }

    // Stamps the test's wallet on a message, replacing a wallet_pubkey it may already hold. The
    // message is taken by value, so the caller's object stays as it was. The pnl_update and
    // trade_tick messages are dumped directly and go out without this field.
    std::string frame(json message) const {
        message["wallet_pubkey"] = wallet_;
        return message.dump();
    }

    // Declared first and so destroyed last: the bus directory, keystore, settings and certificate
    // file lie under it and have to remain while the members below are in use.
    test::TempHome home_;
    // A new key for each test. wallet_ is computed from it, so it must stay declared above
    // wallet_.
    Keypair keypair_ = Keypair::generate();
    std::string wallet_ = tx::Address::from(keypair_.pubkey()).to_base58();
    MakerFake maker_{"unused-code", kApiKey};
    test::FakeRpc rpc_;
    test::HttpServer market_;
    // Outlives the stream fake, whose connections take from it until they end.
    test::StreamFeed frames_{[](test::FakeStreamConnection& c, const std::string& frame) {
        // The marker is compared with the whole frame, so a JSON message can't be taken for it.
        // Any other frame is sent to the app unchanged.
        return frame == kAwaitStrategyUpdate ? read_strategy_update(c) : c.send_text(frame);
    }};
    StreamIdentity stream_identity_;
    // A member of its own because stream_ is given its address. It has to be built before stream_
    // and to outlive it, which the order of declaration provides.
    test::TlsIdentity tls_ = stream_identity_.identity();
    test::FakeStreamServer stream_{&tls_};
    // These three are released in reverse order: the notification fake first, then the environment
    // variable, and the bus itself last, when neither of the others needs it.
    std::unique_ptr<test::PrivateBus> bus_;
    std::unique_ptr<test::ScopedEnv> bus_env_;
    std::unique_ptr<test::FakeNotificationDaemon> notifications_;
    std::vector<std::string> env_;
};

// Unlocks the app's page with the test's passphrase and waits for the connected dashboard.
void unlock(ProbeApp& app) {
    // A failed ASSERT returns from this helper only, not from the test that called it. Callers
    // therefore check HasFatalFailure() right after the call and stop there.
    ASSERT_TRUE(app.wait_until("document.getElementById('unlock-passphrase') !== null", kStep))
        << app.process().output();
    // The price is set before the unlock, so it is ready when the dashboard first asks for one.
    app.answer_prices(150);
    app.eval(test::unlock_script(kPassphrase));
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-screen=dashboard][data-connected=true]')", kStep))
        << app.process().output();
}

// Follows position 41 through its whole life: opened, moved by three profit updates, exited by a
// transaction the app has to sign, and closed. The main steps wait for the effect of the frame
// before them, so a failure points to the frame that had no effect.
TEST_F(LiveDashboard, APositionFromTheStreamMovesIsExitedBySignatureAnnouncedAndLeaves) {
    ProbeApp app(env_);
    ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
    unlock(app);
    if (HasFatalFailure()) return;
    // Later checks compare English texts such as the toast messages, so a wrong page language
    // would show here first.
    EXPECT_EQ(app.eval("return document.documentElement.lang;"), "en");

    // The connection registered the unlocked wallet with the maker's API and configured the service with it.
    auto registration = maker_.wait_for("POST", MakerFake::kRegisterPath, kStep);
    // Stops the test if the registration never came, since the lines below read through the
    // result.
    ASSERT_TRUE(registration) << app.process().output();
    EXPECT_EQ(registration->header("x-api-key"), kApiKey);
    EXPECT_EQ(json::parse(registration->body, nullptr, false).value("wallet_pubkey", ""), wallet_);
    // Nothing has been pushed yet, so the first recorded frame is the app's own opening message.
    // It must be the configure message and name exactly one wallet, the unlocked one.
    ASSERT_TRUE(stream_.wait_for_frames(1, kStep));
    const json configure = json::parse(stream_.frames().at(0), nullptr, false);
    EXPECT_EQ(configure.value("type", ""), "configure");
    EXPECT_EQ(configure.value("wallet_pubkeys", json()), json::array({wallet_}));
    // The key travels in the header of the WebSocket upgrade request, not in the configure
    // message. A missing header is compared as an empty text and fails the check.
    EXPECT_EQ(stream_.upgrades().at(0).header("x-api-key").value_or(""), kApiKey);
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-empty-positions]') !== null", kStep));
    // The observer sees only later changes, so it has to be installed before the first position is
    // pushed, or the toast that announces the opening could be missed.
    app.eval(kRecordSeenTexts);

    const auto now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The entry cost of 100,000,000 units is 0.1 SOL and is the base of the percentages checked
    // below.
    ASSERT_TRUE(frames_.push(frame({{"type", "position_opened"},
                                    {"position_id", 41},
                                    {"mint", "MintLnCat1111111111111111111111111111111111"},
                                    {"token_account", "TA41"},
                                    {"tokens", 5'000'000},
                                    {"entry_quote_units", 100'000'000},
                                    {"token_name", "Lantern Cat"},
                                    {"token_symbol", "LNCAT"},
                                    {"opened_at_ms", now_ms - 4 * 60'000},
                                    {"slot", 7}})));
    ASSERT_TRUE(app.wait_until(row_of(41) + " !== null", kStep)) << app.process().output();
    EXPECT_TRUE(app.wait_until(page_showed("Position $LNCAT opened"), kStep));

    // The PnL moves the row's figure and draws its sparkline.
    const std::vector<std::pair<long, long>> pnl = {
        {-3'000'000, 97'000'000}, {12'500'000, 112'500'000}, {42'000'000, 142'000'000}};
    // The server times are 60, 40 and 20 seconds before now, so the three updates make three
    // separate points in rising order. For the last one the entry cost plus the profit gives the
    // proceeds: 100,000,000 + 42,000,000 = 142,000,000.
    for (std::size_t i = 0; i < pnl.size(); ++i) {
        ASSERT_TRUE(frames_.push(json{{"type", "pnl_update"},
                                      {"position_id", 41},
                                      {"profit_units", pnl[i].first},
                                      {"proceeds_units", pnl[i].second},
                                      {"server_time_ms", now_ms - 60'000 + static_cast<long>(i) * 20'000}}
                                     .dump()));
    }
    // Only the last update gives this text: 42,000,000 / 1,000,000,000 = 0.0420 SOL, and
    // 42,000,000 / 100,000,000 = 42.0%. The two figures stand in neighbouring elements, and
    // textContent joins them without a space.
    ASSERT_TRUE(app.wait_until(row_of(41) + "?.querySelector('[data-profit]')?.textContent === '+0.0420+42.0%'", kStep))
        << app.eval("return " + row_of(41) + "?.textContent ?? null;").dump();
    EXPECT_TRUE(app.eval("return " + row_of(41) + ".querySelector('[data-sparkline] polyline') !== null;").get<bool>());
    // Asks the app's backend through the page's bridge, so the check covers the state the app
    // keeps and not only what the page has drawn. The history must hold one entry for each update
    // pushed.
    const json tracked = app.eval("return await window.quindarex.invoke('get_positions');");
    ASSERT_EQ(tracked.size(), 1u) << tracked.dump();
    EXPECT_EQ(tracked[0].value("pnl_history", json()).size(), pnl.size()) << tracked.dump();
    // The sidebar's figure: the loopback RPC's 2.5 SOL at the page's answered price of 150 dollars.
    EXPECT_TRUE(app.wait_until("document.querySelector('[data-sidebar]')?.textContent.includes('$375.00')", kStep))
        << app.eval("return document.querySelector('[data-sidebar]')?.textContent ?? null;").dump();
    const fs::path png = fs::path(QX_ARTIFACTS_DIR) / "real-dashboard-live-light-en.png";
    EXPECT_TRUE(app.screenshot(png, kStep)) << "the screen never showed the live dashboard in " << png;

    // The user is in another window: the exit is announced by the desktop's notification too.
    {
        test::X11Probe x;
        x.focus_nothing();
    }
    // The exit must not be pushed before the page has noticed the loss of focus, or it could be
    // handled while the window still counts as the active one.
    ASSERT_TRUE(app.wait_until("!document.hasFocus()", kStep));

    // The exit's transaction arrives unsigned; the app signs it with the wallet's key and submits it.
    const std::string unsigned_b64 =
        test::unsigned_tx_b64(tx::Address::from(keypair_.pubkey()), tx::Address::from(Keypair::generate().pubkey()));
    // Kept for comparison with what the RPC receives: signing may fill the signature slot, but it
    // may change neither the length nor the message.
    const auto unsigned_bytes = *base64_decode(unsigned_b64);
    ASSERT_TRUE(frames_.push(frame({{"type", "exit_signal_with_tx"},
                                    {"session_id", 7},
                                    {"position_id", 41},
                                    {"mint", "MintLnCat1111111111111111111111111111111111"},
                                    {"token_account", "TA41"},
                                    {"position_tokens", 5'000'000},
                                    {"profit_units", 42'000'000},
                                    {"reason", "take_profit"},
                                    {"triggered_at_ms", now_ms},
                                    {"unsigned_tx_b64", unsigned_b64}})));
    // The app signs and submits on its own, without a click on the page, so the test can only poll
    // the fake until the call turns up.
    ASSERT_TRUE(test::eventually([&] { return !rpc_.calls("sendTransaction").empty(); }, kStep))
        << app.process().output();
    const auto sends = rpc_.calls("sendTransaction");
    ASSERT_EQ(sends.size(), 1u);
    // sendTransaction carries the encoded transaction as its first parameter.
    const auto sent = *base64_decode(sends[0]["params"][0].get<std::string>());
    // This has to stop the test on a mismatch, because std::equal below walks unsigned_bytes by
    // the length of sent and would read past its end if sent were longer.
    ASSERT_EQ(sent.size(), unsigned_bytes.size());
    // One signature slot: the message after it is the one the service sent, and the slot holds the wallet's
    // signature over exactly those bytes.
    constexpr std::size_t kMessageAt = 1 + 64;
    // The first byte is the number of signatures. Bytes 1 to 64 hold the signature, and the
    // message runs from byte 65 to the end.
    EXPECT_EQ(sent[0], 1);
    EXPECT_TRUE(std::equal(sent.begin() + kMessageAt, sent.end(), unsigned_bytes.begin() + kMessageAt));
    // The function returns 0 when the signature fits the message and the public key, so a changed
    // message or a signature by another key gives a different result.
    EXPECT_EQ(crypto_sign_verify_detached(sent.data() + 1, sent.data() + kMessageAt, sent.size() - kMessageAt,
                                          tx::Address::from(keypair_.pubkey()).data()),
              0);

    // Waits for the notification on the private bus. Its figure comes from the exit's
    // profit_units: 42,000,000 lamports are 0.0420 SOL.
    auto shown = notifications_->wait_for(1, kStep);
    ASSERT_EQ(shown.size(), 1u) << app.process().output();
    EXPECT_EQ(shown[0].app_name, "Quindarex");
    EXPECT_EQ(shown[0].summary, "Position Exited with Profit");
    EXPECT_EQ(shown[0].body, "$LNCAT closed with +0.0420 SOL profit");
    EXPECT_TRUE(app.wait_until(page_showed("$LNCAT closed with +0.0420 SOL profit"), kStep));

    // The service reports the position closed: its row leaves the page.
    ASSERT_TRUE(frames_.push(frame({{"type", "position_closed"},
                                    {"position_id", 41},
                                    {"mint", "MintLnCat1111111111111111111111111111111111"},
                                    {"reason", "take_profit"},
                                    {"slot", 9}})));
    ASSERT_TRUE(app.wait_until(row_of(41) + " === null", kStep));
    EXPECT_TRUE(app.wait_until("document.querySelector('[data-empty-positions]') !== null", kStep));
    // The backend must have dropped the position too, not just the page its row.
    EXPECT_EQ(app.eval("return await window.quindarex.invoke('get_positions');"), json::array());
    // Counted again after the close, so that a second submission of the same exit would be
    // noticed.
    EXPECT_EQ(rpc_.calls("sendTransaction").size(), 1u);

    // The feed ends before the app is asked to quit, so the fake's connection isn't left waiting
    // for another frame while the app shuts down.
    frames_.end();
    (void)test::activate_app_action("quit");
    auto ended = app.process().wait_exit(kStep);
    // The result is empty when the app hasn't ended in time, so this check must come before the
    // exit code is read from it.
    ASSERT_TRUE(ended) << "Quit did not end the app";
    EXPECT_EQ(*ended, 0);
    // Read only after the process has ended, so that the search for the passphrase and the key
    // covers what the app wrote while quitting too.
    const std::string log = app.process().output();
    for (const std::string& secret : {std::string(kPassphrase), std::string(kApiKey)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " stands in the log";
    }
}

// Fills a field of the page as typing does, so that the page's own handlers see the text.
std::string type_into(const std::string& selector, const std::string& text) {
    // The qx helper is supplied by test::page_script, so the body has to be wrapped by it and
    // wouldn't work if given to eval bare. js_text quotes both values, which lets them hold quotes
    // of their own.
    return test::page_script("return qx.type(" + js_text(selector) + ", 0, " + js_text(text) + ");");
}

// Waits until the entrance animations of what the page shows have ended, so a picture shows it in place.
constexpr const char* kAnimationsEnded =
    "await Promise.all(document.getAnimations().map((a) => a.finished.catch(() => null))); return true;";

// Throws with the selector in its message when the element is missing or disabled, so the caller
// has no result to check. press_if_enabled below reports the same case as false instead.
std::string press(const std::string& selector) {
    return "const b = document.querySelector(" + js_text(selector) +
           "); if (!b || b.disabled) throw new Error('cannot press ' + " + js_text(selector) +
           "); b.click(); return true;";
}

// Sends SOL by the same steps a user takes, then takes apart the transaction that the RPC fake
// received. The amount 0.123456789 uses all nine decimals of SOL, so a rounding on the way from
// the field to the transaction would change the lamports.
TEST_F(LiveDashboard, TheWalletShowsTheRpcBalanceAndSendsSolThatTheRpcReceivesSignedByTheWallet) {
    ProbeApp app(env_);
    ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
    ASSERT_TRUE(app.wait_until("document.getElementById('unlock-passphrase') !== null", kStep))
        << app.process().output();
    app.answer_prices(150);
    app.eval(type_into("#unlock-passphrase", kPassphrase));
    // Finds the button by its visible label, which works because the environment sets the page to
    // English. If there is no such button, b is undefined and the click throws.
    app.eval(
        "const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Unlock');"
        "b.click(); return true;");
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-screen=dashboard][data-connected=true]')", kStep))
        << app.process().output();

    // The Overview's SOL row holds the 2.5 SOL that the loopback JSON-RPC endpoint answers for the wallet.
    app.eval(press("[data-view=wallet]"));
    // The row for SOL is keyed by the mint address of wrapped SOL.
    const std::string sol_row =
        "document.querySelector('[data-token-row=\"So11111111111111111111111111111111111111112\"]')";
    ASSERT_TRUE(app.wait_until(sol_row + "?.querySelector('[data-amount]')?.textContent === '2.5'", kStep))
        << app.eval("return document.querySelector('[data-wallet-page]')?.textContent ?? null;").dump();
    app.eval(kAnimationsEnded);
    EXPECT_TRUE(app.screenshot(fs::path(QX_ARTIFACTS_DIR) / "real-wallet-live-overview-light-en.png", kStep));

    // Only the public half of this new key is used. It gives a valid address that differs from the
    // wallet's, so a mix-up of sender and recipient would show.
    const Keypair recipient_key = Keypair::generate();
    const std::string recipient = tx::Address::from(recipient_key.pubkey()).to_base58();
    app.eval(press("[data-tab=send]"));
    ASSERT_TRUE(app.wait_until("document.querySelector('#send-recipient') !== null", kStep));
    app.eval(type_into("#send-recipient", recipient));
    app.eval(type_into("#send-amount", "0.123456789"));
    // The button becomes enabled some time after the fields are filled in. Without this wait, the
    // press below could throw on a button that is still disabled.
    ASSERT_TRUE(app.wait_until("!document.querySelector('[data-review-send]').disabled", kStep))
        << app.eval("return document.querySelector('[data-send-step]')?.textContent ?? null;").dump();
    app.eval(press("[data-review-send]"));
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-send-step=confirm]') !== null", kStep));
    app.eval(kAnimationsEnded);
    EXPECT_TRUE(app.screenshot(fs::path(QX_ARTIFACTS_DIR) / "real-wallet-live-send-confirm-light-en.png", kStep));
    // The confirm step must be on the page before this press, which is why it was awaited above.
    app.eval(press("[data-send-button]"));
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-send-step=success]') !== null", kStep))
        << app.eval("return document.querySelector('[data-send-step]')?.textContent ?? null;").dump()
        << app.process().output();

    // One legacy transfer paid and signed by the wallet, to the typed address, of exactly the typed lamports.
    const auto submitted = rpc_.submitted();
    // Exactly one transaction, read once and without polling: the page shows success only after
    // the send, so the RPC must have it by now.
    ASSERT_EQ(submitted.size(), 1u);
    const auto& sent = submitted[0];
    ASSERT_TRUE(sent.message.is_legacy());
    // The signature covers the serialized message without the signature list, so the message is
    // serialized again to get the bytes to verify.
    const auto message = sent.message.serialize();
    ASSERT_TRUE(message.ok());
    ASSERT_EQ(sent.signatures.size(), 1u);
    EXPECT_EQ(crypto_sign_verify_detached(sent.signatures[0].data(), message->data(), message->size(),
                                          tx::Address::from(keypair_.pubkey()).data()),
              0);
    const auto& body = sent.message.body();
    ASSERT_EQ(body.instructions.size(), 1u);
    const auto& transfer = body.instructions[0];
    // An instruction names its accounts by their index in account_keys. For this transfer the
    // first is the payer and the second the recipient, and at() throws if an index lies outside
    // the list.
    ASSERT_EQ(transfer.accounts.size(), 2u);
    EXPECT_EQ(body.account_keys.at(transfer.accounts[0]).to_base58(), wallet_);
    EXPECT_EQ(body.account_keys.at(transfer.accounts[1]).to_base58(), recipient);
    EXPECT_EQ(body.account_keys.at(transfer.program_id_index), tx::Address{});
    // A system transfer holds a four-byte instruction number and an eight-byte amount, 4 + 8 = 12
    // bytes. The loops below read up to index 11 and depend on this size.
    ASSERT_EQ(transfer.data.size(), 12u);
    std::uint32_t kind = 0;
    std::uint64_t lamports = 0;
    // Both numbers are little-endian, so the loops go from the highest byte down. Bytes 02 00 00
    // 00 give 2, the number of the transfer instruction.
    for (int i = 3; i >= 0; --i) kind = (kind << 8) | transfer.data[static_cast<std::size_t>(i)];
    // The amount 123,456,789 is 0x075BCD15 and is stored as 15 CD 5B 07 00 00 00 00 in bytes 4 to
    // 11. Reading from byte 11 down to 4 puts it together again.
    for (int i = 11; i >= 4; --i) lamports = (lamports << 8) | transfer.data[static_cast<std::size_t>(i)];
    EXPECT_EQ(kind, 2u);
    EXPECT_EQ(lamports, 123'456'789u);
    EXPECT_TRUE(app.wait_until(
        "document.querySelector('[data-signature]')?.textContent === " + js_text(sent.signatures[0].to_base58()),
        kStep));

    // The transfer reaches the activity file under the settings folder, with the signature the JSON-RPC target
    // received, and stays there after the app has ended.
    const fs::path activity = home_.path() / ".quindarex-app" / "activity.json";
    // Reads the file anew on each call. Text that is empty or only partly written parses to a
    // discarded value, which fails is_array(), so the poll goes on instead of throwing.
    auto saved_activity = [&] { return json::parse(test::read_file(activity), nullptr, false); };
    ASSERT_TRUE(test::eventually([&] {
        const json saved = saved_activity();
        return saved.is_array() && saved.size() == 1;
    })) << test::read_file(activity);
    frames_.end();
    (void)test::activate_app_action("quit");
    auto ended = app.process().wait_exit(kStep);
    ASSERT_TRUE(ended) << "Quit did not end the app";
    EXPECT_EQ(*ended, 0);
    // Read again after the exit, so that a loss or a second entry caused by the app's shutdown
    // would be seen.
    const json saved = saved_activity();
    ASSERT_TRUE(saved.is_array() && saved.size() == 1) << saved.dump();
    EXPECT_EQ(saved[0].value("type", ""), "send");
    EXPECT_EQ(saved[0].value("txSignature", ""), sent.signatures[0].to_base58());
    EXPECT_EQ(saved[0].value("walletPubkey", ""), wallet_);
    // The amount is kept as text, with the digits as they were typed.
    EXPECT_EQ(saved[0].value("transferAmount", ""), "0.123456789");
}

// Opens and closes one position, locks the app before its delayed save is due, and then checks the
// file and a second run of the app. Both runs share the fixture's HOME, so the second one can only
// know the trades from the file.
TEST_F(LiveDashboard, TradesStayInTheActivityFileAcrossALockRightAfterAndARestart) {
    const fs::path activity = home_.path() / ".quindarex-app" / "activity.json";
    {
        // The inner block ends the first app's lifetime before the second one starts, so the two
        // don't work in the same settings folder at once.
        ProbeApp app(env_);
        ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
        unlock(app);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(app.wait_until("document.querySelector('[data-empty-positions]') !== null", kStep));
        ASSERT_TRUE(frames_.push(frame({{"type", "position_opened"},
                                        {"position_id", 52},
                                        {"mint", "MintLnCat1111111111111111111111111111111111"},
                                        {"token_account", "TA52"},
                                        {"tokens", 5'000'000},
                                        {"entry_quote_units", 100'000'000},
                                        {"token_symbol", "LNCAT"},
                                        {"slot", 7}})));
        // The position has to be on the page before its close is pushed, so that the test sees
        // both events take effect, one entry for each.
        ASSERT_TRUE(app.wait_until(row_of(52) + " !== null", kStep)) << app.process().output();
        ASSERT_TRUE(frames_.push(frame({{"type", "position_closed"},
                                        {"position_id", 52},
                                        {"mint", "MintLnCat1111111111111111111111111111111111"},
                                        {"reason", "stop_loss"},
                                        {"slot", 8}})));
        ASSERT_TRUE(app.wait_until(row_of(52) + " === null", kStep));
        // The user locks the app at once, well inside the second the log waits before it saves.
        app.eval(
            "document.dispatchEvent(new KeyboardEvent('keydown', { key: 'l', ctrlKey: true, bubbles: true }));"
            "return true;");
        // The passphrase field coming back shows that the lock took effect. The app is still
        // running here, so the save must happen without a quit to cause it.
        ASSERT_TRUE(app.wait_until("document.getElementById('unlock-passphrase') !== null", kStep))
            << app.process().output();
        ASSERT_TRUE(test::eventually(
            [&] {
                const json saved = json::parse(test::read_file(activity), nullptr, false);
                return saved.is_array() && saved.size() == 2;
            },
            kStep))
            << "the activity file holds " << (fs::exists(activity) ? test::read_file(activity) : "nothing");
        // The file holds the entries oldest first: the opening became a buy and the close a sell.
        // The activity view shows them the other way round.
        const json saved = json::parse(test::read_file(activity), nullptr, false);
        EXPECT_EQ(saved[0].value("type", ""), "buy");
        EXPECT_EQ(saved[0].value("tokenSymbol", ""), "LNCAT");
        EXPECT_EQ(saved[0].value("entryQuoteUnits", 0), 100'000'000);
        EXPECT_EQ(saved[1].value("type", ""), "sell");
        EXPECT_EQ(saved[1].value("reason", ""), "stop_loss");
        EXPECT_EQ(saved[1].value("positionId", 0), 52);
        (void)test::activate_app_action("quit");
        // The first process must have ended before the next start, which reads the file it leaves
        // behind.
        ASSERT_TRUE(app.process().wait_exit(kStep)) << "Quit did not end the app";
    }

    // A new start of the app reads the entries back and shows them in the activity view, newest first.
    ProbeApp again(env_);
    ASSERT_TRUE(again.wait_for_page(kStart)) << again.process().output();
    unlock(again);
    if (HasFatalFailure()) return;
    again.eval("document.querySelector('[data-view=activity]').click(); return true;");
    // Exactly two: fewer would mean that an entry was lost, and more that reading the file back
    // had added entries twice.
    ASSERT_TRUE(again.wait_until("document.querySelectorAll('[data-activity-type]').length === 2", kStep))
        << again
               .eval(
                   "return [document.querySelector('[data-screen]')?.dataset.activeView ?? null, "
                   "document.querySelector('[data-activity-view]')?.textContent ?? null, "
                   "document.body.textContent.slice(0, 400)];")
               .dump();
    EXPECT_EQ(again.eval("return [...document.querySelectorAll('[data-activity-type]')].map((r) => "
                         "r.dataset.activityType);"),
              json::array({"sell", "buy"}));
    const fs::path png = fs::path(QX_ARTIFACTS_DIR) / "real-activity-after-restart-light-en.png";
    EXPECT_TRUE(again.screenshot(png, kStep)) << "the screen never showed the activity view in " << png;
    frames_.end();
    (void)test::activate_app_action("quit");
    ASSERT_TRUE(again.process().wait_exit(kStep)) << "Quit did not end the app";
}
// Presses the element a selector finds, as a user's click does; false when there is none or it is disabled.
std::string press_if_enabled(const std::string& selector) {
    // Gives false instead of throwing, so callers wrap it in ASSERT_TRUE and the failure appears
    // at the line of the click.
    return "const b = document.querySelector(" + js_text(selector) +
           "); if (!b || b.disabled) return false; b.click(); return true;";
}

// Sets a field's text through the setter React listens to, then leaves the field, which commits it.
std::string type_and_leave(const std::string& selector, const std::string& text) {
    // React keeps track of an input's value through a property it puts on the element itself. A
    // plain assignment would go through that property, and the input event would then look like no
    // change. The setter of the prototype goes round it. The event has to bubble, because React
    // listens at the root of the page.
    return "const f = document.querySelector(" + js_text(selector) +
           "); if (!f) return false; f.focus();"
           "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(f, " +
           js_text(text) + "); f.dispatchEvent(new Event('input', { bubbles: true })); f.blur(); return true;";
}

// Takes position 51 from its row to the detail, the enlarged view and a manual exit, then edits
// the stop loss and follows the change to the service and to the settings file.
TEST_F(LiveDashboard, ExitNowFromTheDetailSellsThePositionAndAnEditedStrategyReachesTheSession) {
    const std::string mint = "MintLnFox1111111111111111111111111111111111";
    const std::string unsigned_b64 =
        test::unsigned_tx_b64(tx::Address::from(keypair_.pubkey()), tx::Address::from(Keypair::generate().pubkey()));
    // Set before the app starts, so that the sell request finds a transaction to return. The
    // transaction names the wallet as its signer, and the app has to sign it before submitting.
    maker_.answer_sells(unsigned_b64);

    ProbeApp app(env_);
    ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
    unlock(app);
    if (HasFatalFailure()) return;
    // The app's first message shows that the stream session is up before position frames are
    // pushed.
    ASSERT_TRUE(stream_.wait_for_frames(1, kStep));
    app.eval(kRecordSeenTexts);

    const auto now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    ASSERT_TRUE(frames_.push(frame({{"type", "position_opened"},
                                    {"position_id", 51},
                                    {"mint", mint},
                                    {"token_account", "TA51"},
                                    {"tokens", 7'000'000},
                                    {"entry_quote_units", 200'000'000},
                                    {"token_name", "Lantern Fox"},
                                    {"token_symbol", "LNFOX"},
                                    {"opened_at_ms", now_ms - 2 * 60'000},
                                    {"slot", 7}})));
    // Four updates 15 s apart: four points of the chart.
    const std::vector<long> profits = {10'000'000, -8'000'000, 30'000'000, 45'000'000};
    // The server times are 60, 45, 30 and 15 seconds before now. The proceeds follow from the
    // entry cost of 200,000,000, so the last update has 200,000,000 + 45,000,000 = 245,000,000.
    for (std::size_t i = 0; i < profits.size(); ++i) {
        ASSERT_TRUE(frames_.push(json{{"type", "pnl_update"},
                                      {"position_id", 51},
                                      {"profit_units", profits[i]},
                                      {"proceeds_units", 200'000'000 + profits[i]},
                                      {"server_time_ms", now_ms - 60'000 + static_cast<long>(i) * 15'000}}
                                     .dump()));
    }
    // +0.0450 belongs to the last of the four updates (45,000,000 / 1,000,000,000), so once it
    // shows, the test can expect the chart to hold four points.
    ASSERT_TRUE(app.wait_until(row_of(51) + "?.textContent.includes('+0.0450')", kStep))
        << app.eval("return " + row_of(51) + "?.textContent ?? null;").dump();

    // The detail with its chart, then the position enlarged with a trade the service reports.
    ASSERT_TRUE(app.eval(press_if_enabled("[data-position-id=\"51\"]")).get<bool>());
    // The click on the row opens the detail, and the chart states its number of points in an
    // attribute, so the test can count them without looking at pixels.
    ASSERT_TRUE(
        app.wait_until("document.querySelector('[data-position-detail=\"51\"] [data-chart-points=\"4\"]')", kStep))
        << app.eval("return document.querySelector('[data-detail-pane]')?.textContent ?? null;").dump();
    // The chart draws: its canvas's pixels follow its box, whatever language the system names.
    EXPECT_TRUE(
        app.wait_until("(() => { const c = document.querySelector('[data-position-detail=\"51\"] "
                       "[data-pnl-chart] canvas'); return c !== null && c.clientWidth > 0 && "
                       "Math.abs(c.width - c.clientWidth * devicePixelRatio) <= 1; })()",
                       kStep));
    EXPECT_TRUE(app.wait_until(row_of(51) + " && document.querySelector('[data-figure=tokens]')?.textContent"
                                            ".includes('7,000,000')",
                               kStep));
    EXPECT_TRUE(app.screenshot(fs::path(QX_ARTIFACTS_DIR) / "real-position-detail-light-en.png", kStep));
    ASSERT_TRUE(app.eval(press_if_enabled("[data-position-detail=\"51\"] [data-expand]")).get<bool>());
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-expanded-view=\"51\"]') !== null", kStep));
    // Pushed only once the enlarged view is open, since its trade list is where the row is
    // expected. The signature is null, so the row must appear without one. The token amount of
    // 1,500,000,000 must be shortened to 1.5B.
    ASSERT_TRUE(frames_.push(json{
        {"type", "trade_tick"},
        {"position_id", 51},
        {"time_ms", now_ms},
        {"side", "buy"},
        {"token_amount", 1'500'000'000},
        {"quote_amount", 123'456'789},
        {"price_quote", 82},
        {"maker", wallet_},
        {"tx_signature",
         nullptr}}.dump()));
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-trade-row]')?.textContent.includes('1.5B')", kStep))
        << app.eval("return document.querySelector('[data-expanded-view]')?.textContent ?? null;").dump();
    EXPECT_TRUE(app.screenshot(fs::path(QX_ARTIFACTS_DIR) / "real-position-expanded-light-en.png", kStep));
    ASSERT_TRUE(app.eval(press_if_enabled("[data-close-expanded]")).get<bool>());
    // The enlarged view has to be gone before the test goes back to the buttons of the detail.
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-expanded-view]') === null", kStep));

    // Exit Now: a sell of the whole position at the maker's API, signed with the wallet and sent to the RPC target.
    ASSERT_TRUE(app.eval(press_if_enabled("[data-position-detail=\"51\"] [data-exit-now]")).get<bool>());
    auto sell = maker_.wait_for("POST", MakerFake::kSellPath, kStep);
    ASSERT_TRUE(sell) << app.process().output();
    EXPECT_EQ(sell->header("x-api-key"), kApiKey);
    const json sell_body = json::parse(sell->body, nullptr, false);
    EXPECT_EQ(sell_body.value("mint", ""), mint) << sell->body;
    // The amount must be the position's full 7,000,000 tokens as a JSON number. If the field is
    // missing, the default is null, which doesn't equal it.
    EXPECT_EQ(sell_body.value("amount_tokens", json()), 7'000'000) << sell->body;
    ASSERT_TRUE(test::eventually([&] { return !rpc_.submitted().empty(); }, kStep)) << app.process().output();
    ASSERT_EQ(rpc_.submitted().size(), 1u);
    // Index 0 is the first signature slot, the one the wallet has to fill.
    EXPECT_TRUE(test::signature_verifies(rpc_.submitted()[0], 0, tx::Address::from(keypair_.pubkey())));
    EXPECT_TRUE(app.wait_until(page_showed("Exit submitted"), kStep)) << app.process().output();

    // The exit strategy editor: a new stop loss reaches the running session as its strategy update.
    ASSERT_TRUE(app.eval(press_if_enabled("[data-sidebar] [data-view=\"exit-strategy\"]")).get<bool>());
    // The editor has to be on the page before the feed is told to wait for an update that only
    // this field will cause.
    ASSERT_TRUE(app.wait_until("document.getElementById('stop-loss') !== null", kStep));
    // Pushed before the edit: without it the script would go on waiting for frames to send and
    // read none of the app's messages, so the update would not be recorded.
    ASSERT_TRUE(frames_.push(kAwaitStrategyUpdate));
    // Leaving the field is what commits the number, so typing alone wouldn't send an update.
    ASSERT_TRUE(app.eval(type_and_leave("#stop-loss", "7.5")).get<bool>());
    // Searches the recorded messages from the start, past the configure message, and returns the
    // first strategy update, or nothing while none has come.
    auto strategy_update = [&]() -> std::optional<json> {
        for (const auto& text : stream_.frames()) {
            json f = json::parse(text, nullptr, false);
            if (f.is_object() && f.value("type", "") == "update_strategy") return f;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(test::eventually([&] { return strategy_update().has_value(); }, kStep)) << app.process().output();
    const json update = *strategy_update();
    // An exact comparison works here because 7.5 has an exact binary form. A number or a missing
    // strategy field would come back as the default 0.0 and fail.
    EXPECT_EQ(update["strategy"].value("stop_loss_pct", 0.0), 7.5) << update.dump();
    // Read once, without waiting, so the new value must already be in the settings file when the
    // update reaches the service.
    const json saved = json::parse(test::read_file(home_.config_dir() / "config.json"), nullptr, false);
    EXPECT_EQ(saved["strategy"].value("stop_loss_pct", 0.0), 7.5) << saved.dump();

    frames_.end();
    (void)test::activate_app_action("quit");
    auto ended = app.process().wait_exit(kStep);
    ASSERT_TRUE(ended) << "Quit did not end the app";
    EXPECT_EQ(*ended, 0);
}

// Goes from a typed search to a coin's card and a quick buy, and checks at each service what the
// app asked for. The market fake gets its handler and the maker its answer before the app starts.
TEST_F(LiveDashboard, ASearchAnsweredByTheMarketServiceOpensACoinCardWhoseQuickBuyIsSignedAndConfirmed) {
    market_.set_handler(test::dex_answer);
    maker_.answer_buys(
        test::unsigned_tx_b64(tx::Address::from(keypair_.pubkey()), tx::Address::from(Keypair::generate().pubkey())));
    const std::string followed = test::kDexFollowed.mint;
    // The selector holds only double quotes, so it can be placed directly between the single
    // quotes of the scripts below. Where it passes through js_text, the quoting is done there.
    const std::string card = "[data-coin-card=\"" + followed + "\"]";

    ProbeApp app(env_);
    ASSERT_TRUE(app.wait_for_page(kStart)) << app.process().output();
    unlock(app);
    if (HasFatalFailure()) return;

    // The title strip's search goes to the market service's pair search, which ranks by liquidity.
    ASSERT_TRUE(app.eval(type_into("input[aria-label=Search]", "lantern")).get<bool>());
    // Results arrive after a request to the market fake, so the rows are awaited before their
    // order is read.
    ASSERT_TRUE(app.wait_until("document.querySelectorAll('[data-result-row]').length === 2", kStep))
        << app.process().output();
    const json rows = app.eval(
        "return [...document.querySelectorAll('[data-result-row]')].map((r) => "
        "r.dataset.resultRow);");
    // The order is part of the check: the followed token must stand above the other one.
    EXPECT_EQ(rows, json::array({followed, test::kDexRisky.mint}));
    const auto searches = market_.requests();
    // Looks for the request among all those recorded, because the same server also stands for the
    // other market services and may have been asked for something else.
    EXPECT_TRUE(std::any_of(searches.begin(), searches.end(),
                            [](const test::RecordedRequest& r) { return r.target == "/latest/dex/search?q=lantern"; }));
    ASSERT_TRUE(app.eval(kAnimationsEnded).get<bool>());
    EXPECT_TRUE(app.screenshot(fs::path(QX_ARTIFACTS_DIR) / "real-search-live-light-en.png", kStep));

    // The card of the followed token: its pair from the token lookup, then a quick buy with the first amount.
    ASSERT_TRUE(app.eval(press_if_enabled("[data-result-row=\"" + followed + "\"]")).get<bool>());
    // The pair's address appears on the card only once the token lookup has been answered, so the
    // quick amounts are read after that.
    ASSERT_TRUE(app.wait_until(
        "document.querySelector('" + card + "')?.textContent.includes(" + js_text(test::kDexFollowed.pair) + ")",
        kStep))
        << app.eval("return document.querySelector('[data-coin-card]')?.textContent ?? null;").dump();
    // The amount is taken from the button instead of being written here, so the test follows the
    // app's preset. Number() turns the attribute's text into a number, which the request body must
    // match.
    const json amount = app.eval("return Number(document.querySelector('" + card +
                                 " [data-quick-amount]')"
                                 ".dataset.quickAmount);");
    // Uses the same selector as the read above, so it presses the button whose amount was noted.
    ASSERT_TRUE(app.eval(press_if_enabled(card + " [data-quick-amount]")).get<bool>());
    auto buy = maker_.wait_for("POST", MakerFake::kBuyPath, kStep);
    ASSERT_TRUE(buy) << app.process().output();
    EXPECT_EQ(buy->header("x-api-key"), kApiKey);
    const json body = json::parse(buy->body, nullptr, false);
    EXPECT_EQ(body.value("mint", ""), followed) << buy->body;
    EXPECT_EQ(body.value("amount", json()), amount) << buy->body;
    EXPECT_EQ(body.value("input", ""), "SOL") << buy->body;
    EXPECT_EQ(body.value("user_pubkey", ""), wallet_) << buy->body;
    // The fixture's settings leave the slippage at its default, so the request must carry that
    // default.
    EXPECT_EQ(body.value("slippage_bps", json()), AppConfig::default_config().slippage_bps) << buy->body;
    ASSERT_TRUE(test::eventually([&] { return !rpc_.submitted().empty(); }, kStep)) << app.process().output();
    // One click must lead to one transaction. Its signature is then checked against the wallet's
    // key.
    ASSERT_EQ(rpc_.submitted().size(), 1u);
    EXPECT_TRUE(test::signature_verifies(rpc_.submitted()[0], 0, tx::Address::from(keypair_.pubkey())));
    // Confirmed: the card says it was sent.
    ASSERT_TRUE(app.wait_until("document.querySelector('" + card + " [data-buy-result=success]') !== null", kStep))
        << app.eval("return document.querySelector('[data-coin-card]')?.textContent ?? null;").dump();
    // The success on the card could also follow from the send's reply alone. This call shows that
    // the app asked the RPC for the transaction's status.
    EXPECT_FALSE(rpc_.calls("getSignatureStatuses").empty());
    ASSERT_TRUE(app.eval(kAnimationsEnded).get<bool>());
    EXPECT_TRUE(app.screenshot(fs::path(QX_ARTIFACTS_DIR) / "real-coin-card-bought-light-en.png", kStep));

    frames_.end();
    (void)test::activate_app_action("quit");
    ASSERT_TRUE(app.process().wait_exit(kStep)) << "Quit did not end the app";
}

}  // namespace
}  // namespace quindarex
