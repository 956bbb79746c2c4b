/*
 * Drives the wallet commands through a separate headless process whose HOME is a temporary folder,
 * reading results from "ok" and failures from "err". The first test is one long sequence in which
 * each step depends on the files and wallet list left by the steps before it, so its calls can't
 * be reordered. Both tests end by checking the exit code that finish returns.
 */
#include <gtest/gtest.h>

#include "tests/support/headless_process.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex::test {
namespace {

using nlohmann::json;

TEST(HeadlessWallet, TheWalletCommandsEndToEnd) {
    TempHome home;
    HeadlessProcess host({"HOME=" + home.path().string()});
    EXPECT_EQ(host.call("has_wallet")["ok"], false);
    EXPECT_EQ(host.call("list_wallets")["ok"], json::array());

    json generated = host.call("generate_wallet", {{"passphrase", "first"}});
    ASSERT_TRUE(generated["ok"].is_string()) << generated.dump();
    std::string pk = generated["ok"];
    EXPECT_EQ(host.call("list_wallets")["ok"], json::array({pk}));
    // The new wallet's file exists, but generating did not put it in the settings list, which is
    // where this answer comes from.
    EXPECT_EQ(host.call("get_wallet_pubkey")["ok"], nullptr);
    EXPECT_EQ(host.call("lock_wallet")["ok"], nullptr);

    EXPECT_EQ(host.call("unlock_wallet", {{"passphrase", "wrong"}})["err"],
              "Invalid passphrase or no matching wallets");
    EXPECT_EQ(host.call("get_wallet_pubkey")["ok"], pk) << "the scan filled the wallet list";
    json unlocked = host.call("unlock_wallet", {{"passphrase", "first"}});
    // The wallet list now holds the one key, and the right passphrase opens it, leaving
    // still_locked empty.
    EXPECT_EQ(unlocked["ok"], (json{{"still_locked", json::array()}, {"unlocked", json::array({pk})}}));

    json exported = host.call("export_private_key", {{"pubkey", pk}, {"passphrase", "first"}});
    ASSERT_TRUE(exported["ok"].is_string()) << exported.dump();
    // Importing the exported key under a new passphrase replaces the file: only the new one opens it.
    json imported = host.call(
        "import_wallet", {{"secretKeyB58", "  " + exported["ok"].get<std::string>() + "\n"}, {"passphrase", "second"}});
    // The spaces and newline around the exported key are trimmed, and the same secret gives back
    // the same public key.
    EXPECT_EQ(imported["ok"], pk);
    EXPECT_EQ(host.call("lock_wallet")["ok"], nullptr);
    EXPECT_EQ(host.call("unlock_wallet", {{"passphrase", "first"}})["err"],
              "Invalid passphrase or no matching wallets");
    EXPECT_EQ(host.call("unlock_wallet", {{"passphrase", "second"}})["ok"]["unlocked"], json::array({pk}));

    EXPECT_EQ(host.call("export_private_key", {{"pubkey", "nobody"}, {"passphrase", "x"}})["err"], "Wallet not found");
    // The digit 0 is not in the base58 alphabet, so decoding stops at the first byte, index 0.
    EXPECT_EQ(host.call("import_wallet", {{"secretKeyB58", "0"}, {"passphrase", "x"}})["err"],
              "Invalid base58: provided string contained invalid character '0' at byte 0");
    EXPECT_EQ(host.call("delete_wallet", {{"pubkey", pk}})["ok"], nullptr);
    EXPECT_EQ(host.call("list_wallets")["ok"], json::array());
    EXPECT_EQ(host.call("get_wallet_pubkey")["ok"], nullptr);
    // Deleting emptied both the list and the folder, so the error is about missing wallets and not
    // about the passphrase.
    EXPECT_EQ(host.call("unlock_wallet", {{"passphrase", "second"}})["err"],
              "No wallets found. Import or generate one first.");
    EXPECT_EQ(host.finish(), 0);
}

TEST(HeadlessWallet, BiometricUnlockIsUnavailableOnThisPlatform) {
    TempHome home;
    HeadlessProcess host({"HOME=" + home.path().string()});
    EXPECT_EQ(host.call("biometric_available")["ok"], false);
    EXPECT_EQ(host.call("biometric_unlock")["err"], "LocalAuthentication not available");
    EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace quindarex::test
