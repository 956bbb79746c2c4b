/*
 * Tests the wallet commands against real keystore files in a temporary home and the shared state
 * held by WalletWorld. A wallet exists in three places that the commands must keep in step: its
 * keystore file, the settings list, and the map of unlocked keypairs. Generating and importing
 * write the file and unlock the key, unlocking works through the list, and locking clears the map
 * but keeps files and list. Most tests prepare these places directly, run one command and then
 * check which of them changed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include "commands/wallet/register.hpp"
#include "core/encoding/base58.hpp"
#include "core/json/parse.hpp"
#include "core/runtime/abort.hpp"
#include "settings/settings_file.hpp"
#include "tests/commands/wallet/wallet_fixture.hpp"

namespace quindarex::wallet {
namespace {

namespace fs = std::filesystem;
using test::secret;
using test::WalletWorld;

// The path is dereferenced unchecked, so pass a well-formed public key.
fs::path keystore_file(const std::string& pk) { return *keystore_path_for(pk); }

// Writes a keystore for a fresh keypair without unlocking it.
std::string stored_wallet(const std::string& passphrase, std::optional<Keypair>* out = nullptr) {
    Keypair kp = Keypair::generate();
    auto rec = encrypt_keypair(kp, passphrase);
    // EXPECT is used because ASSERT returns without a value and so can't be used in a function
    // that returns a string.
    EXPECT_TRUE(rec.ok());
    EXPECT_TRUE(save_keystore(*rec).ok());
    if (out) *out = kp;
    return kp.pubkey_b58();
}

TEST(WalletCommands, GenerateListExportLockAndUnlock) {
    WalletWorld w;
    EXPECT_FALSE(has_wallet());
    auto pk = w.run(generate_wallet(w.state, secret("right")));
    ASSERT_TRUE(pk.ok()) << pk.error();
    EXPECT_EQ(w.unlocked_names(), std::vector<std::string>{*pk});
    EXPECT_EQ(test::file_mode(keystore_file(*pk)), 0600u);
    // Both folders above the file are closed to other users too, so the names of the wallets are
    // not exposed either.
    EXPECT_EQ(test::file_mode(keystore_file(*pk).parent_path()), 0700u);
    EXPECT_EQ(test::file_mode(keystore_file(*pk).parent_path().parent_path()), 0700u);
    EXPECT_TRUE(w.raw().config.wallet_pubkeys.empty()) << "a new wallet joins the list only through the settings";
    EXPECT_TRUE(has_wallet());
    auto listed = list_wallets();
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(*listed, std::vector<std::string>{*pk});

    auto exported = export_private_key(*pk, secret("right"));
    ASSERT_TRUE(exported.ok()) << exported.error();
    auto raw = base58_decode(exported->view());
    // The exported text decodes to 64 bytes, the 32-byte seed followed by the 32-byte public key,
    // which is enough to rebuild the keypair.
    ASSERT_TRUE(raw && raw->size() == 64);
    auto back = Keypair::from_bytes(*raw);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->pubkey_b58(), *pk);
    auto wrong_export = export_private_key(*pk, secret("wrong"));
    ASSERT_FALSE(wrong_export.ok());
    EXPECT_EQ(wrong_export.error(), "Invalid passphrase or corrupted keystore");
    auto missing = export_private_key(base58_encode(std::vector<std::uint8_t>(32, 1)), secret("right"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Wallet not found");

    w.run(lock_wallet(w.state));
    EXPECT_TRUE(w.unlocked_names().empty());

    auto wrong = w.run(unlock_wallet(w.state, secret("wrong")));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error(), "Invalid passphrase or no matching wallets");
    // The empty list was filled by the scan and saved, although nothing opened.
    EXPECT_EQ(load_config_from_disk().wallet_pubkeys, std::vector<std::string>{*pk});

    auto right = w.run(unlock_wallet(w.state, secret("right")));
    ASSERT_TRUE(right.ok()) << right.error();
    // The second list is still_locked, empty here because the only listed wallet opened.
    EXPECT_EQ(*right, (UnlockResult{{*pk}, {}}));
    EXPECT_EQ(unlock_result_json(*right), "{\"unlocked\":[\"" + *pk + "\"],\"still_locked\":[]}");
    EXPECT_EQ(w.raw().unlocked_keypairs.at(*pk).pubkey_b58(), *pk);

    // This name comes from the settings list, which the failed unlock filled, and not from the
    // unlocked keys.
    auto first = w.run(get_wallet_pubkey(w.state));
    EXPECT_EQ(first, std::optional<std::string>(*pk));
}

TEST(WalletCommands, ExportRefusesAKeystoreHoldingAnotherWalletsKey) {
    WalletWorld w;
    auto a = w.run(generate_wallet(w.state, secret("pass-a")));
    auto b = w.run(generate_wallet(w.state, secret("pass-b")));
    ASSERT_TRUE(a.ok() && b.ok());
    // Wallet A's keystore copied over B's file opens with A's passphrase, but A's secret is not B's.
    fs::copy_file(keystore_file(*a), keystore_file(*b), fs::copy_options::overwrite_existing);
    // Decryption succeeds here, so the error differs from the one for a wrong passphrase. It comes
    // from comparing the decrypted key with the requested name.
    auto swapped = export_private_key(*b, secret("pass-a"));
    ASSERT_FALSE(swapped.ok());
    EXPECT_EQ(swapped.error(), "Keystore does not hold this wallet's key");
    auto own = export_private_key(*a, secret("pass-a"));
    ASSERT_TRUE(own.ok()) << own.error();
}

TEST(WalletCommands, ImportTrimsBlanksAndChecksTheKeypair) {
    WalletWorld w;
    Keypair kp = Keypair::generate();
    std::string b58 = base58_encode(std::span<const std::uint8_t>(kp.secret_bytes().data(), 64));
    auto pk = w.run(import_wallet(w.state, secret(" \t" + b58 + "\n"), secret("pw")));
    ASSERT_TRUE(pk.ok()) << pk.error();
    EXPECT_EQ(*pk, kp.pubkey_b58());
    EXPECT_EQ(w.unlocked_names(), std::vector<std::string>{*pk});
    EXPECT_TRUE(fs::exists(keystore_file(*pk)));
    // Blanks beyond ASCII count too: a no-break space from a web page, an ideographic space, a line separator.
    auto unicode =
        w.run(import_wallet(w.state, secret("\xC2\xA0\xE3\x80\x80" + b58 + "\xE2\x80\xA8 \xC2\xA0"), secret("pw")));
    ASSERT_TRUE(unicode.ok()) << unicode.error();
    EXPECT_EQ(*unicode, kp.pubkey_b58());

    // The first 32 bytes are the seed alone. They decode as base58 but are too short for a
    // keypair.
    std::string seed_only = base58_encode(std::span<const std::uint8_t>(kp.secret_bytes().data(), 32));
    std::vector<std::uint8_t> swapped(kp.secret_bytes().data(), kp.secret_bytes().data() + 64);
    // Byte 63 is the last byte of the public half, so flipping one bit there makes it disagree
    // with the seed while the length stays 64.
    swapped[63] ^= 0x80;
    struct Case {
        std::string input;
        const char* error;
    } cases[] = {
        {seed_only, "Invalid keypair: signature error"},
        {base58_encode(swapped), "Invalid keypair: signature error"},
        {"", "Invalid keypair: signature error"},
        {"abc0def", "Invalid base58: provided string contained invalid character '0' at byte 3"},
        {b58.substr(0, 10) + " " + b58.substr(10),
         "Invalid base58: provided string contained invalid character ' ' at byte 10"},
        {"\xC2\xA1" + b58, "Invalid base58: provided string contained invalid character '\\xc2' at byte 0"},
    };
    // Blanks are trimmed at the ends only, so the space inserted after ten characters is reported
    // at byte 10. The last case starts with a character that shares its first byte, C2, with the
    // no-break space but is no blank, so trimming must compare whole characters and not single
    // bytes.
    for (const auto& c : cases) {
        auto r = w.run(import_wallet(w.state, secret(c.input), secret("pw")));
        ASSERT_FALSE(r.ok()) << c.input;
        EXPECT_EQ(r.error(), c.error) << c.input;
    }
    // Both successful imports held the same key and share one entry, and the failed ones added
    // none.
    EXPECT_EQ(w.unlocked_names().size(), 1u);
}

TEST(WalletCommands, GenerateThatCannotSaveUnlocksNothing) {
    WalletWorld w;
    // A file sits where the folder belongs, so the keystore can't be written.
    w.home.write(".quindarex-app/wallets", "not a folder");
    auto pk = w.run(generate_wallet(w.state, secret("pw")));
    ASSERT_FALSE(pk.ok());
    // Finding the text at position 0 means the message starts with it. The system's reason after
    // it is left open.
    EXPECT_EQ(pk.error().rfind("Create dir: ", 0), 0u) << pk.error();
    // The key must not be unlocked before its file is saved, or the user could fund a wallet that
    // is gone after a restart.
    EXPECT_TRUE(w.unlocked_names().empty());
}

TEST(UnlockPass, KeepsEarlierUnlocksAndReportsTheRestStillLocked) {
    WalletWorld w;
    auto a = w.run(generate_wallet(w.state, secret("a-pass")));
    ASSERT_TRUE(a.ok());
    std::string b = stored_wallet("b-pass");
    std::string no_file = base58_encode(std::vector<std::uint8_t>(32, 200));
    // The list mixes a locked wallet named twice, one that is already open and a key without a
    // keystore file.
    w.raw().config.wallet_pubkeys = {b, *a, no_file, b};

    // Nothing opens, yet a wallet was open before: success. The wallet listed twice is tried (and fails) twice.
    auto r = w.run(unlock_wallet(w.state, secret("a-pass")));
    ASSERT_TRUE(r.ok()) << r.error();
    // The first list holds what is open after the pass, including earlier unlocks. The second
    // follows the order of the settings list and keeps its duplicates.
    EXPECT_EQ(*r, (UnlockResult{{*a}, {b, no_file, b}}));

    auto again = w.run(unlock_wallet(w.state, secret("b-pass")));
    ASSERT_TRUE(again.ok());
    std::vector<std::string> both = {*a, b};
    std::sort(both.begin(), both.end());
    // The unlocked names come back sorted, whatever their order in the settings list.
    EXPECT_EQ(again->unlocked, both);
    // Opening b settles both of its entries. A missing file leaves its wallet locked and does not
    // fail the pass.
    EXPECT_EQ(again->still_locked, std::vector<std::string>{no_file});
}

TEST(UnlockPass, AnUnreadableKeystoreEndsThePassWithNothingInserted) {
    WalletWorld w;
    std::string good = stored_wallet("pw");
    std::string broken = base58_encode(std::vector<std::uint8_t>(32, 77));
    w.home.write(fs::path(".quindarex-app/wallets") / (broken + ".keystore.json"), "{not json");
    // The good wallet comes first, so its key can already be decrypted when the broken file is
    // reached. Keys must therefore be held back until the whole pass has succeeded.
    w.raw().config.wallet_pubkeys = {good, broken};
    auto r = w.run(unlock_wallet(w.state, secret("pw")));
    ASSERT_FALSE(r.ok());
    // The brace is column 1, and the n at column 2 is where a quoted key should begin.
    EXPECT_EQ(r.error(), "Parse: key must be a string at line 1 column 2");
    EXPECT_TRUE(w.unlocked_names().empty());
}

TEST(UnlockPass, AKeystoreHoldingAnotherWalletsKeyStaysLocked) {
    WalletWorld w;
    std::string a_name = stored_wallet("pw");
    std::string b_name = stored_wallet("other");
    // B's file now holds A's key, sealed under the passphrase that is tried.
    fs::copy_file(keystore_file(a_name), keystore_file(b_name), fs::copy_options::overwrite_existing);
    // Only B is listed, so opening A under its own name can't turn the result into a success.
    w.raw().config.wallet_pubkeys = {b_name};
    auto r = w.run(unlock_wallet(w.state, secret("pw")));
    ASSERT_FALSE(r.ok());
    // A key that does not match its name counts as a wallet that did not open, and the pass ends
    // with the ordinary error.
    EXPECT_EQ(r.error(), "Invalid passphrase or no matching wallets");
    EXPECT_TRUE(w.unlocked_names().empty());
}

TEST(UnlockPass, ALockDuringKeyDerivationIsNotUndone) {
    WalletWorld w;
    std::string a = stored_wallet("pw");
    // The first wallet's keystore is a pipe: the pass stops reading it until the test has locked.
    std::string gate = stored_wallet("pw");
    // The text is kept because the file makes way for the pipe and the test must later feed the
    // same bytes through it. mkfifo fails if the path still exists.
    std::string gate_text = test::read_text(keystore_file(gate));
    fs::remove(keystore_file(gate));
    ASSERT_EQ(::mkfifo(keystore_file(gate).c_str(), 0600), 0);
    w.raw().config.wallet_pubkeys = {gate, a};

    // The pass needs its own thread, since it blocks on the pipe while this thread takes the lock.
    auto pass = std::async(std::launch::async, [&] { return w.run(unlock_wallet(w.state, secret("pw"))); });
    // Opening the writing end succeeds only once the pass has opened the pipe for reading.
    int fd = -1;
    for (int i = 0; i < 6000 && fd < 0; ++i) {
        // With O_NONBLOCK, opening a pipe for writing fails at once when no reader has it open, so
        // the loop can retry. 6000 tries of 5 ms give the pass about 30 seconds.
        fd = ::open(keystore_file(gate).c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(fd, 0) << "the pass never read the first keystore";
    // The lock lands after the pass has started but before it has any key, which is the moment the
    // test is about.
    w.run(lock_wallet(w.state));
    // The full keystore goes through in one write, and the close after it gives the reader its end
    // of file.
    ASSERT_EQ(::write(fd, gate_text.data(), gate_text.size()), static_cast<ssize_t>(gate_text.size()));
    ::close(fd);

    auto r = pass.get();
    ASSERT_TRUE(r.ok()) << r.error();
    // Both passphrases were right, yet neither key is inserted, not even that of the wallet read
    // after the lock. A lock during the pass outranks its result, which is reported as a success
    // with everything still locked.
    EXPECT_TRUE(r->unlocked.empty());
    EXPECT_EQ(r->still_locked, (std::vector<std::string>{gate, a}));
    EXPECT_TRUE(w.unlocked_names().empty());
}

TEST(UnlockPass, NoWalletsAnywhere) {
    WalletWorld w;
    auto r = w.run(unlock_wallet(w.state, secret("pw")));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "No wallets found. Import or generate one first.");
    // A scan that finds nothing must not create a settings file.
    EXPECT_FALSE(fs::exists(w.home.config_dir() / "config.json"));
}

TEST(DeleteWallet, RemovesFileListEntriesAndKey) {
    WalletWorld w;
    auto pk = w.run(generate_wallet(w.state, secret("pw")));
    ASSERT_TRUE(pk.ok());
    std::string other = base58_encode(std::vector<std::uint8_t>(32, 5));
    // The wallet is listed twice, and deleting must drop both entries while leaving the other one.
    w.raw().config.wallet_pubkeys = {*pk, other, *pk};
    ASSERT_TRUE(w.run(delete_wallet(w.state, *pk)).ok());
    EXPECT_FALSE(fs::exists(keystore_file(*pk)));
    EXPECT_TRUE(w.unlocked_names().empty());
    EXPECT_EQ(w.raw().config.wallet_pubkeys, std::vector<std::string>{other});
    // The change reaches the saved settings as well as the list in memory, so the wallet does not
    // return after a restart.
    EXPECT_EQ(load_config_from_disk().wallet_pubkeys, std::vector<std::string>{other});

    // No file: the settings still change. A name that is no key touches no file.
    ASSERT_TRUE(w.run(delete_wallet(w.state, other)).ok());
    EXPECT_TRUE(load_config_from_disk().wallet_pubkeys.empty());
    // Taken as a path from the wallets folder, "../x" would point at exactly this file, one level
    // up.
    w.home.write(".quindarex-app/x.keystore.json", "keep me");
    w.raw().config.wallet_pubkeys = {"../x"};
    ASSERT_TRUE(w.run(delete_wallet(w.state, "../x")).ok());
    EXPECT_TRUE(fs::exists(w.home.config_dir() / "x.keystore.json"));
    EXPECT_TRUE(w.raw().config.wallet_pubkeys.empty());

    std::string folder = base58_encode(std::vector<std::uint8_t>(32, 6));
    // A folder at the keystore's path exists but can't be removed as a file, which forces the
    // delete to fail.
    fs::create_directories(keystore_file(folder));
    w.raw().config.wallet_pubkeys = {folder};
    auto failed = w.run(delete_wallet(w.state, folder));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Delete failed: Is a directory");
    // The list keeps its entry when the file can't be deleted, so a keystore left on disk is not
    // forgotten.
    EXPECT_EQ(w.raw().config.wallet_pubkeys, std::vector<std::string>{folder});
}

TEST(ListWallets, NamesComeFromInsideJsonFiles) {
    test::TempHome home;
    // A missing wallets folder means an empty list, not an error.
    EXPECT_EQ(*list_wallets(), std::vector<std::string>{});
    home.write(".quindarex-app/wallet.keystore.json", keystore_to_text(test::placeholder_keystore("Legacy")));
    EXPECT_EQ(*list_wallets(), std::vector<std::string>{});
    // The legacy file counts for has_wallet although list_wallets does not name it.
    EXPECT_TRUE(has_wallet());
    // It is removed so that the next has_wallet answer depends on the wallets folder alone.
    fs::remove(home.config_dir() / "wallet.keystore.json");

    home.write(".quindarex-app/wallets/unrelated.json", "[1, 2]");
    // A .json file is enough for has_wallet even when its content is no keystore, whereas listing
    // skips it.
    EXPECT_TRUE(has_wallet());
    EXPECT_EQ(*list_wallets(), std::vector<std::string>{});
    home.write(".quindarex-app/wallets/renamed.keystore.json", keystore_to_text(test::placeholder_keystore("Inside")));
    home.write(".quindarex-app/wallets/any.json", keystore_to_text(test::placeholder_keystore("Any")));
    home.write(".quindarex-app/wallets/other.txt", keystore_to_text(test::placeholder_keystore("Txt")));
    // In std::filesystem a name such as ".json" is all stem and has no extension, so this file is
    // passed over like the .txt one.
    home.write(".quindarex-app/wallets/.json", keystore_to_text(test::placeholder_keystore("Dot")));
    auto names = *list_wallets();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Any", "Inside"}));

    fs::remove_all(home.config_dir() / "wallets");
    home.write(".quindarex-app/wallets", "a file");
    auto unreadable = list_wallets();
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error(), "Read dir: Not a directory");
    // The same unreadable folder is an error for list_wallets but a plain false here.
    EXPECT_FALSE(has_wallet());
}

// Stands in for a stream session. The destructor of the local sets the flag when the coroutine is
// torn down, and the shared pointer keeps the flag alive however late that happens.
Task<void> wait_forever(std::shared_ptr<std::atomic<bool>> ended) {
    struct Mark {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Mark() { *flag = true; }
    } mark{ended};
    // An hour is far longer than the test, so the flag can be set in time only by an abort.
    co_await sleep_for(std::chrono::hours(1));
}

TEST(LockWallet, AbortsTheStreamAndForgetsKeysPositionsAndBalances) {
    WalletWorld w;
    auto pk = w.run(generate_wallet(w.state, secret("pw")));
    ASSERT_TRUE(pk.ok());
    auto ended = std::make_shared<std::atomic<bool>>(false);
    AbortHandle task = spawn_abortable(w.rt.executor(), wait_forever(ended));
    w.raw().stream_handle.emplace();
    w.raw().stream_handle->abort_handle = task;
    w.raw().positions[7] = PositionInfo{};
    w.raw().sells_in_flight.insert(7);
    w.raw().sol_lamports = 5;
    w.raw().usd1_units = 6;
    w.raw().config.wallet_pubkeys = {*pk};

    w.run(lock_wallet(w.state));
    EXPECT_TRUE(task.aborted());
    EXPECT_FALSE(w.raw().stream_handle.has_value());
    EXPECT_TRUE(w.unlocked_names().empty());
    EXPECT_TRUE(w.raw().positions.empty());
    EXPECT_EQ(w.raw().sol_lamports, 0u);
    EXPECT_EQ(w.raw().usd1_units, 0u);
    // Sells in flight survive the lock, unlike the positions and balances.
    EXPECT_EQ(w.raw().sells_in_flight.size(), 1u);
    EXPECT_EQ(w.raw().config.wallet_pubkeys, std::vector<std::string>{*pk});
    // The abort is only requested by the lock and the task unwinds on the executor, so the test
    // waits up to 200 times 5 ms, one second.
    for (int i = 0; i < 200 && !*ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(*ended) << "the aborted session task unwinds";

    // Nothing unlocked and no stream: still null and the balances are zeroed again.
    w.raw().sol_lamports = 9;
    w.run(lock_wallet(w.state));
    EXPECT_EQ(w.raw().sol_lamports, 0u);
    // The name is still known with nothing unlocked because it is read from the list. Clearing the
    // list below makes it empty.
    EXPECT_EQ(w.run(get_wallet_pubkey(w.state)), std::optional<std::string>(*pk));
    w.raw().config.wallet_pubkeys.clear();
    EXPECT_EQ(w.run(get_wallet_pubkey(w.state)), std::nullopt);
}

// Passphrases too long for a string's inline buffer travel through every awaited call on the heap.
TEST(WalletCommands, LongPassphrasesThroughTheCommandTable) {
    WalletWorld w;
    CommandTable table;
    register_wallet_commands(table);
    CommandContext ctx{w.state, nullptr, w.rt.executor()};
    // 64 characters exceed the inline string buffer of the common standard libraries, so the text
    // lives on the heap.
    std::string pass(64, 'p');
    auto call = [&](const char* name, const std::string& args) {
        // The call object is a local that the running command may refer to. That works because
        // w.run waits for the result before the lambda returns.
        CommandCall c{name, *json::parse(args)};
        return w.run((*table.find(name))(ctx, c));
    };
    auto pk = call("generate_wallet", R"({"passphrase":")" + pass + R"("})");
    ASSERT_TRUE(pk.ok()) << pk.error();
    EXPECT_EQ(call("lock_wallet", "{}").value(), "null");
    auto opened = call("unlock_wallet", R"({"passphrase":")" + pass + R"("})");
    ASSERT_TRUE(opened.ok()) << opened.error();
    // The command's answer is JSON text, so *pk already carries its quotes and none are added
    // around it.
    EXPECT_EQ(*opened, R"({"unlocked":[)" + *pk + R"(],"still_locked":[]})");
}

}  // namespace
}  // namespace quindarex::wallet
