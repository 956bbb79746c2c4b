/*
 * Tests the passphrase functions against a real Secret Service through libsecret, on a keyring
 * that KeyringSession starts for the whole suite. Where no such session can be set up, each test
 * is skipped with the reason start() gave. The last test drives the same functions through a
 * separate headless process and then reads the keyring from here, which shows that both reach the
 * same item.
 */
#include "commands/biometric/keychain.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "platform/secret_service.hpp"
#include "tests/commands/biometric/keyring_session.hpp"
#include "tests/support/headless_process.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex::biometric {
namespace {

using nlohmann::json;

// Items of the passphrase's service and account, whatever schema wrote them.
int stored_items() {
    // The table is created without free functions, so it neither copies nor frees the literals;
    // the casts only satisfy its untyped pointer parameters.
    GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>("io.quindarex.app"));
    g_hash_table_insert(attrs, const_cast<char*>("account"), const_cast<char*>("wallet-passphrase"));
    GError* e = nullptr;
    // The null schema makes the search match by attributes alone. SECRET_SEARCH_ALL is needed for
    // counting, since without it at most one match is returned and duplicates would go unseen.
    GList* items = secret_service_search_sync(nullptr, nullptr, attrs, SECRET_SEARCH_ALL, nullptr, &e);
    g_hash_table_unref(attrs);
    if (e) g_error_free(e);
    int n = static_cast<int>(g_list_length(items));
    // Drops the reference held on each item as well as the list itself.
    g_list_free_full(items, g_object_unref);
    return n;
}

class Keychain : public ::testing::Test {
protected:
    // Runs once for the whole suite. An empty reason means the keyring is ready; any other text is
    // shown as the skip message.
    static void SetUpTestSuite() {
        session_ = new test::KeyringSession();
        skip_reason_ = new std::string(session_->start());
    }
    static void TearDownTestSuite() {
        delete session_;
        delete skip_reason_;
        session_ = nullptr;
        skip_reason_ = nullptr;
    }
    // The tests share one keyring, so each starts by removing the item an earlier one may have
    // left. That removal fails when nothing is stored, hence the ignored result. A skip returns
    // before it, and the test body does not run.
    void SetUp() override {
        if (!skip_reason_->empty()) GTEST_SKIP() << *skip_reason_;
        (void)store_.remove(kKeychainService, kKeychainAccount);
    }

    platform::SecretServiceStore store_;
    static test::KeyringSession* session_;
    static std::string* skip_reason_;
};

test::KeyringSession* Keychain::session_ = nullptr;
std::string* Keychain::skip_reason_ = nullptr;

TEST_F(Keychain, StoresOneItemReplacedByEachEnable) {
    EXPECT_FALSE(passphrase_stored(&store_));
    EXPECT_EQ(load_passphrase(&store_).error(), "No saved passphrase found");
    ASSERT_TRUE(save_passphrase(&store_, SecretString(std::string("first"))).ok());
    ASSERT_TRUE(save_passphrase(&store_, SecretString(std::string("sécond pass"))).ok());
    // Two saves must leave one item. Loading alone would not reveal a second item beside the
    // first.
    EXPECT_EQ(stored_items(), 1);
    EXPECT_TRUE(passphrase_stored(&store_));
    auto loaded = load_passphrase(&store_);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->view(), "sécond pass");

    ASSERT_TRUE(remove_passphrase(&store_).ok());
    EXPECT_EQ(stored_items(), 0);
    auto again = remove_passphrase(&store_);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "Failed to remove from keychain: The specified item could not be found in the keyring.");
}

TEST_F(Keychain, BytesThatAreNotUtf8AreRefusedOnLoad) {
    // 0xff cannot occur in UTF-8. The array has no terminator, so its size of 3 is exactly what
    // gets stored.
    const std::uint8_t raw[] = {'p', 0xff, 'w'};
    ASSERT_TRUE(store_.put(kKeychainService, kKeychainAccount, SecretBytes(raw, sizeof raw)).ok());
    // The store hands the bytes back unchanged, so the refusal below comes from load_passphrase().
    auto back = store_.get(kKeychainService, kKeychainAccount);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(std::vector<std::uint8_t>(back->data(), back->data() + back->size()),
              std::vector<std::uint8_t>(raw, raw + sizeof raw));
    // Only the item's presence is asked here, so unusable bytes still count as stored.
    EXPECT_TRUE(passphrase_stored(&store_));
    EXPECT_EQ(load_passphrase(&store_).error(), "Invalid passphrase data");
}

TEST_F(Keychain, TheKeychainCommandsThroughTheHeadlessHost) {
    test::TempHome home;
    // The host gets a home folder of its own, but the passphrase lives in the keyring and not in
    // that folder, so stored_items() and store_ can see what it saved.
    test::HeadlessProcess host({"HOME=" + home.path().string()});
    EXPECT_EQ(host.call("biometric_enrolled")["ok"], false);
    EXPECT_EQ(host.call("disable_biometric_unlock")["err"],
              "Failed to remove from keychain: The specified item could not be found in the keyring.");
    EXPECT_EQ(host.call("enable_biometric_unlock", {{"passphrase", "one"}})["ok"], nullptr);
    EXPECT_EQ(host.call("enable_biometric_unlock", {{"passphrase", "two"}})["ok"], nullptr);
    EXPECT_EQ(host.call("biometric_enrolled")["ok"], true);
    EXPECT_EQ(stored_items(), 1);
    auto loaded = load_passphrase(&store_);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->view(), "two");
    // Nothing here can vouch for the user, so the stored passphrase is never handed out by the unlock.
    EXPECT_EQ(host.call("biometric_available")["ok"], false);
    EXPECT_EQ(host.call("biometric_unlock")["err"], "LocalAuthentication not available");
    EXPECT_EQ(host.call("disable_biometric_unlock")["ok"], nullptr);
    EXPECT_EQ(host.call("biometric_enrolled")["ok"], false);
    EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace quindarex::biometric
