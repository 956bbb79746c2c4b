/*
 * Tests what prepare_settings does at startup with keystore files and the saved wallet list. A
 * legacy keystore moves into the wallets folder when its key is listed, and an empty list is
 * filled from the files in that folder and saved. The tests work in a temporary home, and files
 * and list must be on disk before prepare_settings is called, because it reads them from there.
 */
#include <gtest/gtest.h>

#include "core/encoding/base58.hpp"
#include "settings/settings_file.hpp"
#include "startup/startup.hpp"
#include "tests/commands/wallet/wallet_fixture.hpp"

namespace quindarex::wallet {
namespace {

namespace fs = std::filesystem;
using test::placeholder_keystore;

// Builds a well-formed public key name from 32 equal bytes. Different fill values give different
// names, and no real keypair is needed.
std::string key_text(std::uint8_t fill) { return base58_encode(std::vector<std::uint8_t>(32, fill)); }

// A failed ASSERT leaves only this helper, so the calling test would carry on after recording the
// failure.
void save_list(std::vector<std::string> list) {
    AppConfig c = AppConfig::default_config();
    c.wallet_pubkeys = std::move(list);
    ASSERT_TRUE(save_config_to_disk(c).ok());
}

TEST(StartupMigration, MovesALegacyKeystoreWhoseKeyIsListed) {
    test::TempHome home;
    std::string pk = key_text(1);
    KeystoreV1 legacy = placeholder_keystore(pk);
    home.write(".quindarex-app/wallet.keystore.json", keystore_to_text(legacy));
    save_list({pk});
    Prepared p = prepare_settings();
    EXPECT_EQ(p.config.wallet_pubkeys, std::vector<std::string>{pk});
    EXPECT_FALSE(fs::exists(legacy_keystore_path()));
    auto moved = load_keystore(pk);
    ASSERT_TRUE(moved.ok() && moved->has_value());
    EXPECT_EQ(**moved, legacy);
    // The moved file must be readable and writable by its owner alone.
    EXPECT_EQ(test::file_mode(*keystore_path_for(pk)), 0600u);
}

TEST(StartupMigration, LeavesTheLegacyFileWhenItCannotMoveIt) {
    struct Case {
        const char* what;
        std::string pubkey;
        bool in_list;
        bool block_folder;
    } cases[] = {
        {"key not in the list", key_text(2), false, false},
        {"wallets folder cannot be created", key_text(3), true, false},
        {"listed name that is no public key", "../../outside", true, false},
    };
    for (auto& c : cases) {
        test::TempHome home;
        std::string text = keystore_to_text(placeholder_keystore(c.pubkey));
        home.write(".quindarex-app/wallet.keystore.json", text);
        // A plain file in the place of the wallets folder makes creating that folder fail.
        if (std::string(c.what) == "wallets folder cannot be created") home.write(".quindarex-app/wallets", "file");
        // The list has one entry in every case, so the scan that fills an empty list does not run
        // and can't blur the result.
        save_list(c.in_list ? std::vector<std::string>{c.pubkey} : std::vector<std::string>{key_text(9)});
        Prepared p = prepare_settings();
        EXPECT_EQ(home.read(".quindarex-app/wallet.keystore.json"), text) << c.what;
        // From .quindarex-app/wallets, the name "../../outside" would climb two levels and land in
        // the home folder, so this is where a careless move would put the file.
        EXPECT_FALSE(fs::exists(home.path() / "outside.keystore.json")) << c.what;
        // The legacy file lies outside the wallets folder, so no scan sees it.
        EXPECT_EQ(p.config.wallet_pubkeys.size(), 1u) << c.what;
    }
}

TEST(StartupMigration, AnUnreadableLegacyFileIsSkippedSilently) {
    test::TempHome home;
    // This is valid JSON but lacks the other keystore fields, so it can't be read as a keystore.
    home.write(".quindarex-app/wallet.keystore.json", "{\"version\": 1}");
    save_list({key_text(4)});
    Prepared p = prepare_settings();
    EXPECT_TRUE(fs::exists(legacy_keystore_path()));
    EXPECT_EQ(p.config.wallet_pubkeys, std::vector<std::string>{key_text(4)});
}

TEST(StartupScan, FillsAnEmptyListFromTheKeystoreFilesAndSavesIt) {
    test::TempHome home;
    std::string a = key_text(5), b = key_text(6);
    ASSERT_TRUE(save_keystore(placeholder_keystore(a)).ok());
    ASSERT_TRUE(save_keystore(placeholder_keystore(b)).ok());
    home.write(".quindarex-app/wallet.keystore.json", keystore_to_text(placeholder_keystore(key_text(7))));
    Prepared p = prepare_settings();
    auto found = p.config.wallet_pubkeys;
    // Folder order is unspecified, so both sides are sorted before they are compared.
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = {a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(load_config_from_disk().wallet_pubkeys, p.config.wallet_pubkeys);
    EXPECT_TRUE(p.tray_flag);
    EXPECT_TRUE(fs::exists(legacy_keystore_path())) << "the default list is empty, so nothing migrates";
}

TEST(StartupScan, ANonEmptyListIsNeverRescanned) {
    test::TempHome home;
    // Three keystores are on disk but one is listed. A rescan would raise the list to three
    // entries.
    for (std::uint8_t f : {10, 11, 12}) ASSERT_TRUE(save_keystore(placeholder_keystore(key_text(f))).ok());
    save_list({key_text(10)});
    Prepared p = prepare_settings();
    EXPECT_EQ(p.config.wallet_pubkeys, std::vector<std::string>{key_text(10)});
}

TEST(StartupScan, NoKeystoresLeavesTheSettingsFileUnwritten) {
    test::TempHome home;
    Prepared p = prepare_settings();
    EXPECT_TRUE(p.config.wallet_pubkeys.empty());
    // An empty scan has nothing to save, so startup leaves no settings file behind.
    EXPECT_FALSE(fs::exists(home.config_dir() / "config.json"));
}

}  // namespace
}  // namespace quindarex::wallet
