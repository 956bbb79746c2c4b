/*
 * Tests the biometric unlock, the keychain commands and the helper that moves blocking calls off
 * the runtime, all against in-memory doubles. The unlock tests follow one chain: the check must
 * pass, then the passphrase is read, then the wallets listed in the config are tried. The tests
 * about waiting use a runtime with a single worker, block the check or the keyring on purpose, and
 * then require another task to finish on that worker. A wait that occupied the worker would make
 * them fail.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/biometric/biometric_commands.hpp"
#include "commands/biometric/blocking.hpp"
#include "commands/biometric/keychain.hpp"
#include "commands/biometric/register.hpp"
#include "core/json/parse.hpp"
#include "settings/settings_file.hpp"
#include "tests/commands/biometric/biometric_doubles.hpp"
#include "tests/commands/wallet/wallet_fixture.hpp"

namespace quindarex::biometric {
namespace {

namespace fs = std::filesystem;
using Script = test::ScriptedBiometric::Script;

struct World : test::WalletWorld {
    test::ScriptedBiometric bio;
    test::MemorySecretStore store;

    Result<wallet::UnlockResult> unlock() { return run(biometric_unlock(state, &bio, &store)); }
    // Writes a keystore for a fresh keypair and returns its public key. The key is not added to
    // config.wallet_pubkeys; a test that wants the wallet tried must list it there.
    std::string stored_wallet(const std::string& passphrase) {
        Keypair kp = Keypair::generate();
        auto rec = wallet::encrypt_keypair(kp, passphrase);
        EXPECT_TRUE(rec.ok() && wallet::save_keystore(*rec).ok());
        return kp.pubkey_b58();
    }
    // A failed ASSERT leaves only this helper, so the calling test carries on after the failure is
    // recorded.
    void store_passphrase(const std::string& p) { ASSERT_TRUE(save_passphrase(&store, SecretString(p)).ok()); }
};

TEST(BiometricUnlock, TheCheckComesFirstThenThePassphrase) {
    World w;
    w.bio.script = Script::RefuseWithDescription;
    w.bio.description = "User canceled.";
    w.store_passphrase("pw");
    auto refused = w.unlock();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "User canceled.");
    EXPECT_EQ(w.store.reads.load(), 0) << "the keychain is not read without a passed check";

    // Without the facility the unlock stops before any evaluation, which the count further down
    // relies on.
    w.bio.present = false;
    EXPECT_EQ(w.unlock().error(), "LocalAuthentication not available");

    w.bio.present = true;
    w.bio.script = Script::Succeed;
    // The check now passes but nothing is stored, so the error has to come from the keychain step.
    ASSERT_TRUE(remove_passphrase(&w.store).ok());
    auto missing = w.unlock();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No saved passphrase found");
    // Three unlocks have run, but only the refused one and this one reached the check; the one
    // without the facility did not.
    EXPECT_EQ(w.bio.evaluations.load(), 2);

    // 0xc3 opens a two-byte UTF-8 sequence and "(" cannot continue it, so the stored bytes are not
    // valid text.
    w.store.put_raw(kKeychainService, kKeychainAccount, "bad\xc3(");
    EXPECT_EQ(w.unlock().error(), "Invalid passphrase data");
}

TEST(BiometricUnlock, NeverScansAndNeverFailsForAPassThatOpensNothing) {
    World w;
    std::string a = w.stored_wallet("right");
    std::string b = w.stored_wallet("right");
    w.store_passphrase("wrong");

    // Two keystores exist on disk but the config lists none. The unlock must report that no
    // wallets were found, without picking them up from the folder or writing a config file.
    auto empty = w.unlock();
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "No wallets found");
    EXPECT_TRUE(w.raw().config.wallet_pubkeys.empty());
    EXPECT_FALSE(fs::exists(w.home.config_dir() / "config.json"));

    w.raw().config.wallet_pubkeys = {a, b};
    // A passphrase that opens nothing is still a successful call: the first list, of opened
    // wallets, is empty and both keys stay in the second.
    auto nothing = w.unlock();
    ASSERT_TRUE(nothing.ok()) << nothing.error();
    EXPECT_EQ(*nothing, (wallet::UnlockResult{{}, {a, b}}));

    w.store_passphrase("right");
    // Wallet b has the same passphrase but is not listed, so it must appear in neither list.
    w.raw().config.wallet_pubkeys = {a};
    auto opened = w.unlock();
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(*opened, (wallet::UnlockResult{{a}, {}}));
    EXPECT_EQ(w.unlocked_names(), std::vector<std::string>{a});

    // The file is valid JSON but not a keystore. Unlike a wrong passphrase, this fails the whole
    // call, even though wallet a is fine.
    w.home.write(fs::path(".quindarex-app/wallets") / (b + ".keystore.json"), "[]");
    w.raw().config.wallet_pubkeys = {a, b};
    auto broken = w.unlock();
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error(), "Parse: invalid length 0, expected struct KeystoreV1 with 4 elements");
}

TEST(BiometricUnlock, TheWaitForTheCheckLeavesTheRuntimeFree) {
    test::TempHome home;
    // One worker only: if the unlock blocked its thread during the check, the second task below
    // could never run.
    Runtime rt(1);
    auto state = make_shared_state(AppConfig::default_config());
    state->unsafe_unlocked().config.wallet_pubkeys = {"listed"};
    test::ScriptedBiometric bio;
    test::MemorySecretStore store;
    bio.script = Script::Hold;
    ASSERT_TRUE(save_passphrase(&store, SecretString(std::string("pw"))).ok());

    std::promise<std::string> unlock_done;
    asio::co_spawn(
        rt.executor(),
        [&]() -> Task<void> {
            auto r = co_await biometric_unlock(state, &bio, &store);
            unlock_done.set_value(r.ok() ? wallet::unlock_result_json(*r) : r.error());
        },
        asio::detached);
    // Polls for at least 30 seconds in 1 ms steps until the check is parked. Going on earlier
    // would prove nothing, since the unlock might not be waiting yet.
    for (int i = 0; i < 30000 && !bio.holding(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(bio.holding());

    // The only worker thread still answers other commands while the check waits.
    auto first = run_blocking(rt.executor(), [](SharedStatePtr s) -> Task<std::string> {
        auto st = co_await s->lock();
        co_return st->config.wallet_pubkeys.front();
    }(state));
    EXPECT_EQ(first, "listed");

    // The reply has to be released before done.get(), which would otherwise wait forever.
    bio.release_held();
    auto done = unlock_done.get_future();
    // No keystore was written for "listed", so it is reported as still locked and not as an error.
    EXPECT_EQ(done.get(), R"({"unlocked":[],"still_locked":["listed"]})");
}

// Checks both ways out of the blocking thread: the returned value, 200 characters plus "!", and
// the side effect written through the shared pointer.
TEST(BlockingThread, ACallWhoseStateLivesOnTheHeapIsReleasedOnce) {
    Runtime rt(2);
    auto seen = std::make_shared<std::string>();
    std::string big(200, 'x');  // too large for the function object's inline storage
    std::function<std::string()> call = [seen, big] {
        *seen = big;
        return big + "!";
    };
    auto got = run_blocking(rt.executor(), run_value_on_blocking_thread(std::move(call)));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, big + "!");
    EXPECT_EQ(*seen, big);
}

// A keyring whose every call waits, as a Secret Service does while it asks the user to unlock a collection.
class WaitingSecretStore : public test::MemorySecretStore {
public:
    Result<SecretBytes> get(std::string_view s, std::string_view a) override {
        // Waits before entering the base class, whose mutex is a separate one, so a waiting call
        // does not keep the in-memory store locked.
        hold();
        return MemorySecretStore::get(s, a);
    }
    Result<void> put(std::string_view s, std::string_view a, const SecretBytes& d) override {
        hold();
        return MemorySecretStore::put(s, a, d);
    }
    Result<void> remove(std::string_view s, std::string_view a) override {
        hold();
        return MemorySecretStore::remove(s, a);
    }
    // Returns false if no call has arrived within 30 seconds, so a command that never reaches the
    // keyring fails the test instead of hanging it.
    bool wait_until_waiting() {
        std::unique_lock lk(m_);
        return cv_.wait_for(lk, std::chrono::seconds(30), [&] { return waiting_ > 0; });
    }
    // The gate stays open until close(), so later calls pass straight through.
    void open() {
        std::lock_guard lk(m_);
        open_ = true;
        cv_.notify_all();
    }
    void close() {
        std::lock_guard lk(m_);
        open_ = false;
    }

private:
    // Announces the caller first, then blocks until the gate opens. One condition variable serves
    // both the test and the held callers, so each side waits on a predicate and each change uses
    // notify_all().
    void hold() {
        std::unique_lock lk(m_);
        ++waiting_;
        cv_.notify_all();
        cv_.wait(lk, [&] { return open_; });
        --waiting_;
    }
    std::mutex m_;
    std::condition_variable cv_;
    int waiting_ = 0;
    bool open_ = false;
};

TEST(KeychainCommands, AKeyringThatWaitsOnTheUserLeavesTheRuntimeFree) {
    test::TempHome home;
    Runtime rt(1);
    auto state = make_shared_state(AppConfig::default_config());
    state->unsafe_unlocked().config.wallet_pubkeys = {"listed"};
    WaitingSecretStore store;
    PlatformServices services;
    services.secrets = &store;
    CommandTable table;
    register_biometric_commands(table);

    // The order of the cases matters: the first stores the item, the second finds it and the third
    // removes it.
    struct Case {
        const char* command;
        json::Value args;
        const char* answer;
    } cases[] = {
        {"enable_biometric_unlock", *json::parse(R"({"passphrase":"pw"})"), "null"},
        {"biometric_enrolled", *json::parse("{}"), "true"},
        {"disable_biometric_unlock", *json::parse("{}"), "null"},
    };
    for (const auto& c : cases) {
        // The previous round left the gate open, so it is shut again before the next command
        // starts.
        store.close();
        auto answered = std::make_shared<std::promise<std::string>>();
        CommandContext ctx{state, &services, rt.executor()};
        CommandCall call{c.command, c.args};
        const CommandFn* fn = table.find(c.command);
        ASSERT_NE(fn, nullptr) << c.command;
        // The lambda captures nothing and takes its data as parameters by value. Those are copied
        // into the coroutine frame, whereas captures would be gone once the temporary closure is
        // destroyed.
        spawn_detached(rt.executor(),
                       [](CommandFn f, CommandContext cx, CommandCall cl,
                          std::shared_ptr<std::promise<std::string>> out) -> Task<void> {
                           auto r = co_await f(cx, cl);
                           out->set_value(r.ok() ? *r : r.error());
                       }(*fn, ctx, call, answered));
        ASSERT_TRUE(store.wait_until_waiting()) << c.command;

        // The only worker still serves other tasks while the keyring waits.
        auto other = std::make_shared<std::promise<std::string>>();
        spawn_detached(rt.executor(),
                       [](SharedStatePtr s, std::shared_ptr<std::promise<std::string>> out) -> Task<void> {
                           auto st = co_await s->lock();
                           out->set_value(st->config.wallet_pubkeys.front());
                       }(state, other));
        auto served = other->get_future();
        bool free = served.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        // The gate opens before the result is judged. If the worker was held, this is what lets it
        // continue, so the test reports a failure instead of hanging.
        store.open();
        EXPECT_TRUE(free) << c.command << " held the runtime's worker";
        if (!free) served.wait();
        EXPECT_EQ(served.get(), "listed");
        EXPECT_EQ(answered->get_future().get(), c.answer) << c.command;
    }
}

TEST(KeychainPassphrase, EnableReplacesAndDisableNeedsAnItem) {
    test::MemorySecretStore store;
    EXPECT_FALSE(passphrase_stored(&store));
    ASSERT_TRUE(save_passphrase(&store, SecretString(std::string("one"))).ok());
    // A second save replaces the first, so the load below must give "two".
    ASSERT_TRUE(save_passphrase(&store, SecretString(std::string("two"))).ok());
    auto loaded = load_passphrase(&store);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->view(), "two");
    EXPECT_TRUE(passphrase_stored(&store));
    ASSERT_TRUE(remove_passphrase(&store).ok());
    EXPECT_FALSE(passphrase_stored(&store));
    EXPECT_EQ(remove_passphrase(&store).error(),
              "Failed to remove from keychain: The specified item could not be found in the keyring.");
    // A null store behaves like one without an item: the usual "not found" message on load, and
    // false when asked whether a passphrase is stored.
    EXPECT_EQ(load_passphrase(nullptr).error(), "No saved passphrase found");
    EXPECT_FALSE(passphrase_stored(nullptr));
}

}  // namespace
}  // namespace quindarex::biometric
