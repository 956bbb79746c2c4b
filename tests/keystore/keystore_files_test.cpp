/*
 * Checks a keystore as a file: its JSON text, the path derived from its public key, saving,
 * loading and the folder scan. Tests that touch the disk create a TempHome first, and the keystore
 * functions then resolve their paths beneath it. A name that is no public key has no path, which
 * save_keystore reports as an error and load_keystore as no keystore. Errors begin with the step
 * that failed, such as "Create dir: ", "Write: ", "Read: " or "Parse: ". The scan is looser than
 * the rest and goes by file names alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/encoding/base58.hpp"
#include "keystore/keystore.hpp"
#include "tests/commands/wallet/wallet_fixture.hpp"

namespace quindarex::wallet {
namespace {

namespace fs = std::filesystem;
using test::placeholder_keystore;

// Encodes 32 equal bytes, the length keystore_path_for asks for. A different fill gives a
// different file name.
std::string some_pubkey(std::uint8_t fill) {
    std::vector<std::uint8_t> b(32, fill);
    return base58_encode(b);
}

TEST(KeystoreText, PrettyInDeclaredOrderAndReadStrictly) {
    KeystoreV1 r = placeholder_keystore("PK");
    // The whole text is compared, which fixes the member order, the two-space indent and the
    // absence of a final newline.
    EXPECT_EQ(keystore_to_text(r),
              "{\n"
              "  \"version\": 1,\n"
              "  \"pubkey\": \"PK\",\n"
              "  \"kdf\": {\n"
              "    \"name\": \"argon2id\",\n"
              "    \"params\": {\n"
              "      \"m_kib\": 65536,\n"
              "      \"t\": 3,\n"
              "      \"p\": 1\n"
              "    },\n"
              "    \"salt_b64\": \"AAAAAAAAAAAAAAAAAAAAAA==\"\n"
              "  },\n"
              "  \"cipher\": {\n"
              "    \"name\": \"xchacha20poly1305\",\n"
              "    \"nonce_b64\": \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\",\n"
              "    \"ciphertext_b64\": \"AAAA\"\n"
              "  }\n"
              "}");
    auto back = keystore_from_text(keystore_to_text(r));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, r);

    // Unknown members are skipped, in nested objects too. The version is only held to the range of
    // a byte here, so 255 passes and 256 below does not.
    auto extra = keystore_from_text(
        R"({"extra":1,"version":255,"pubkey":"P","kdf":{"name":"n","params":{"m_kib":1,"t":2,"p":3,"x":0},)"
        R"("salt_b64":"s"},"cipher":{"name":"c","nonce_b64":"n","ciphertext_b64":"c"}})");
    ASSERT_TRUE(extra.ok()) << extra.error();
    EXPECT_EQ(extra->version, 255);

    // Reading stops at the first fault: 256 and the repeated version are reported although later
    // fields are missing as well. An array in place of an object is faulted for its length, not
    // its type.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{}", "missing field `version`"},
        {R"({"version":256})", "invalid value: integer `256`, expected u8"},
        {R"({"version":1,"pubkey":"P","kdf":"x"})", "invalid type: string \"x\", expected struct KdfSpec"},
        {R"({"version":1,"pubkey":"P","kdf":{"name":"n","params":7}})",
         "invalid type: integer `7`, expected struct Argon2Params"},
        {R"({"version":1,"pubkey":"P","kdf":{"name":"n","params":{"m_kib":1,"t":2,"p":3},"salt_b64":"s"},"cipher":[]})",
         "invalid length 0, expected struct CipherSpec with 3 elements"},
        {R"([1])", "invalid length 1, expected struct KeystoreV1 with 4 elements"},
        {R"({"version":1,"version":1})", "duplicate field `version`"},
    };
    for (const auto& c : cases) {
        auto r2 = keystore_from_text(c.text);
        ASSERT_FALSE(r2.ok()) << c.text;
        EXPECT_EQ(r2.error(), c.error) << c.text;
    }
}

// A keystore written by the earlier writer, with every member away from the placeholder's, reads back and is
// written again byte for byte.
TEST(KeystoreText, EarlierFileWithEveryMemberSetReadsAndWritesTheSame) {
    // The values sit at the edges: 4294967295 is the largest 32-bit number, zero and an empty salt
    // are kept, and the quote, newline and control byte need escapes while the slash does not.
    // Reading does not decode the base64 fields, so "c" and "+/=" pass as plain text.
    const std::string earlier =
        "{\n"
        "  \"version\": 255,\n"
        "  \"pubkey\": \"P\\\"K\\n\",\n"
        "  \"kdf\": {\n"
        "    \"name\": \"n\",\n"
        "    \"params\": {\n"
        "      \"m_kib\": 4294967295,\n"
        "      \"t\": 0,\n"
        "      \"p\": 7\n"
        "    },\n"
        "    \"salt_b64\": \"\"\n"
        "  },\n"
        "  \"cipher\": {\n"
        "    \"name\": \"c\",\n"
        "    \"nonce_b64\": \"+/=\",\n"
        "    \"ciphertext_b64\": \"\\u0001\"\n"
        "  }\n"
        "}";
    const KeystoreV1 expected{255, "P\"K\n", KdfSpec{"n", Argon2Params{4294967295u, 0, 7}, ""},
                              CipherSpec{"c", "+/=", "\x01"}};
    auto read = keystore_from_text(earlier);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, expected);
    EXPECT_EQ(keystore_to_text(*read), earlier);
}

TEST(KeystorePaths, LiveUnderTheHomeFolderAndNeedAWalletName) {
    test::TempHome home;
    std::string pk = some_pubkey(7);
    EXPECT_EQ(wallets_dir(), home.path() / ".quindarex-app" / "wallets");
    EXPECT_EQ(legacy_keystore_path(), home.path() / ".quindarex-app" / "wallet.keystore.json");
    EXPECT_EQ(keystore_path_for(pk), home.path() / ".quindarex-app" / "wallets" / (pk + ".keystore.json"));
    // "0OIl" is made of the four letters and digits that base58 leaves out. In the last text each
    // leading 1 stands for a zero byte, so it decodes to more than 32 bytes.
    for (const char* bad : {"", "../x", "a/b", "..", ".", "0OIl", "11111111111111111111111111111111111111111111111"}) {
        EXPECT_FALSE(keystore_path_for(bad).has_value()) << bad;
    }
    // Good base58, refused for its length alone: 31 bytes instead of 32.
    EXPECT_FALSE(keystore_path_for(base58_encode(std::vector<std::uint8_t>(31, 7))).has_value());
}

TEST(SaveKeystore, ReplacesThroughAPrivateTemporaryFile) {
    test::TempHome home;
    std::string pk = some_pubkey(9);
    fs::path dir = home.config_dir() / "wallets";
    fs::create_directories(dir);
    fs::path file = dir / (pk + ".keystore.json");
    // The old file is then opened to other users. A save that merely rewrote its contents would
    // leave it at 0644, so the mode checked below matters as much as the text.
    home.write(fs::path(".quindarex-app/wallets") / (pk + ".keystore.json"), "old");
    ::chmod(file.c_str(), 0644);

    KeystoreV1 r = placeholder_keystore(pk);
    ASSERT_TRUE(save_keystore(r).ok());
    EXPECT_EQ(test::file_mode(file), 0600u);
    // The folders were made 0755 above, as earlier versions did: other users could list the wallets.
    EXPECT_EQ(test::file_mode(home.config_dir()), 0700u);
    EXPECT_EQ(test::file_mode(dir), 0700u);
    EXPECT_EQ(home.read(fs::path(".quindarex-app/wallets") / (pk + ".keystore.json")), keystore_to_text(r));
    // Only the final name may remain, which shows that the temporary file was renamed and not
    // copied.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{pk + ".keystore.json"});

    // The result has two layers: the outer one says whether loading failed, the inner one whether
    // there is a keystore at all.
    auto loaded = load_keystore(pk);
    ASSERT_TRUE(loaded.ok());
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ(**loaded, r);
}

TEST(SaveKeystore, RefusesANameThatIsNoPublicKeyAndReportsTheFolder) {
    test::TempHome home;
    // From the wallets folder this name would lead two levels up, into the home folder. The level
    // between is checked as well.
    auto outside = save_keystore(placeholder_keystore("../../escaped"));
    ASSERT_FALSE(outside.ok());
    EXPECT_EQ(outside.error().rfind("Write: ", 0), 0u) << outside.error();
    EXPECT_FALSE(fs::exists(home.path() / "escaped.keystore.json"));
    EXPECT_FALSE(fs::exists(home.config_dir() / "escaped.keystore.json"));

    // Clears the way for a plain file of the same name, which then keeps the folder from being
    // created.
    fs::remove_all(home.config_dir() / "wallets");
    home.write(".quindarex-app/wallets", "a file where the folder belongs");
    auto blocked = save_keystore(placeholder_keystore(some_pubkey(3)));
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().rfind("Create dir: ", 0), 0u) << blocked.error();
}

TEST(SaveKeystore, AFailedWriteLeavesNoTemporaryFileBehind) {
    test::TempHome home;
    std::string pk = some_pubkey(5);
    fs::path dir = home.config_dir() / "wallets";
    // A folder in the keystore's place makes the final rename fail after the temporary file was written.
    fs::create_directories(dir / (pk + ".keystore.json") / "inside");
    auto r = save_keystore(placeholder_keystore(pk));
    ASSERT_FALSE(r.ok());
    // Renaming a file onto a folder fails with EISDIR, and the system's text for it follows the
    // prefix.
    EXPECT_EQ(r.error(), "Write: Is a directory");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // The one entry left is the blocking folder itself.
    EXPECT_EQ(names, std::vector<std::string>{pk + ".keystore.json"});
}

TEST(LoadKeystore, NoneForMissingOrUnnamedAndTextsForBadFiles) {
    test::TempHome home;
    std::string pk = some_pubkey(4);
    auto none = load_keystore(pk);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());

    // This file lies exactly where "../x" would lead from the wallets folder, so the empty answer
    // comes from refusing the name and not from a missing file.
    home.write(".quindarex-app/x.keystore.json", keystore_to_text(placeholder_keystore("x")));
    auto unnamed = load_keystore("../x");
    ASSERT_TRUE(unnamed.ok());
    EXPECT_FALSE(unnamed->has_value());

    fs::path rel = fs::path(".quindarex-app/wallets") / (pk + ".keystore.json");
    // An absent file is no error, but one that exists and lacks its members is.
    home.write(rel, "{}");
    auto empty = load_keystore(pk);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "Parse: missing field `version`");

    // The byte 0xff never occurs in UTF-8. The text is checked before it is parsed, hence "Read: "
    // and not "Parse: ".
    home.write(rel, "{\"version\": \"\xff\"}");
    auto not_text = load_keystore(pk);
    ASSERT_FALSE(not_text.ok());
    EXPECT_EQ(not_text.error(), "Read: stream did not contain valid UTF-8");

    // A folder in the file's place exists but cannot be read as a file, so it is an error and not
    // an absent keystore.
    fs::remove(home.path() / rel);
    fs::create_directories(home.path() / rel);
    auto folder = load_keystore(pk);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().rfind("Read: ", 0), 0u) << folder.error();
}

TEST(ScanWalletPubkeys, TakesNamesEndingInTheSuffixWhateverTheyAre) {
    test::TempHome home;
    EXPECT_TRUE(scan_wallet_pubkeys().empty());
    fs::path dir = home.config_dir() / "wallets";
    fs::create_directories(dir / "folder.keystore.json");
    // Each temporary stream closes at the end of its statement, so the file is there before the
    // scan. This name is the bare suffix and yields an empty key.
    std::ofstream(dir / ".keystore.json") << "";
    std::ofstream(dir / "A.keystore.json") << "not even JSON";
    std::ofstream(dir / "B.keystore.JSON") << "";
    std::ofstream(dir / "C.json") << "";
    std::ofstream(dir / "D.keystore.json.tmp") << "";
    std::ofstream(dir / "E\xff.keystore.json") << "";
    auto found = scan_wallet_pubkeys();
    // The order of a directory listing is unspecified.
    std::sort(found.begin(), found.end());
    // Contents and file type play no part: the folder and the file that is not JSON are both
    // listed. The suffix must match in case and stand at the end. The stray byte in E's name comes
    // back as U+FFFD, so that entry no longer spells the name on disk.
    EXPECT_EQ(found, (std::vector<std::string>{"", "A", "E\xEF\xBF\xBD", "folder"}));
}

}  // namespace
}  // namespace quindarex::wallet
