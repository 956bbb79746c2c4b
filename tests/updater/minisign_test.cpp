/*
 * Checks version ordering and minisign verification with keys and signatures made at test time. A
 * key text goes through parse_public_key, and the key it yields is handed to verify with the
 * signature text and the message bytes; verify answers the trusted comment or an error text.
 * Refusals are compared with their exact messages, so a forged signature, a foreign key and an
 * unreadable file stay distinct. One test also has the minisign command sign a file, so that
 * agreement does not rest on the test's own signer alone.
 */
#include "updater/minisign.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_home.hpp"
#include "tests/updater/signing.hpp"
#include "updater/version.hpp"

namespace quindarex {
namespace {

using test::SigningKey;

// Views the characters without copying them, so the text must outlive the use of the span.
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(UpdateVersion, ComparesAsSemanticVersions) {
    struct Case {
        const char* a;
        const char* b;
        // The sign of a against b: compare must answer exactly -1, 0 or 1, not merely some
        // negative or positive number.
        int expected;
    };
    // The pairs pin the semantic versioning order. Numbers compare by value, so 1.0.10 is above
    // 1.0.9 and beta.10 above beta.2. A pre-release is below its release, a numeric identifier is
    // below a word, a longer pre-release wins when its start is equal, and build metadata does not
    // count.
    const Case cases[] = {
        {"1.0.5", "1.0.5", 0},         {"1.0.6", "1.0.5", 1},
        {"1.0.10", "1.0.9", 1},        {"2.0.0", "1.99.99", 1},
        {"1.1.0", "1.0.99", 1},        {"1.0.6-beta.1", "1.0.6", -1},
        {"1.0.6-beta.1", "1.0.5", 1},  {"1.0.6-beta.2", "1.0.6-beta.10", -1},
        {"1.0.6-alpha", "1.0.6-1", 1}, {"1.0.6-beta", "1.0.6-beta.1", -1},
        {"1.0.6+build.7", "1.0.6", 0},
    };
    for (const auto& c : cases) {
        auto a = updater::Version::parse(c.a);
        auto b = updater::Version::parse(c.b);
        ASSERT_TRUE(a.ok() && b.ok()) << c.a << " " << c.b;
        EXPECT_EQ(updater::compare(*a, *b), c.expected) << c.a << " vs " << c.b;
        // Swapping the sides must negate the answer, which catches a comparison that handles a
        // case from one side only.
        EXPECT_EQ(updater::compare(*b, *a), -c.expected) << c.b << " vs " << c.a;
    }
    // These have too few or too many numbers, a leading zero, a letter, a "v" in front, or nothing
    // after "-" or "+". The leading zero is refused in a pre-release number too.
    for (const char* bad : {"", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "v1.0.6", "1.0.6-", "1.0.6-01", "1.0.6+"}) {
        auto v = updater::Version::parse(bad);
        ASSERT_FALSE(v.ok()) << bad;
        EXPECT_EQ(v.error(), "Invalid version \"" + std::string(bad) + "\"");
    }
}

TEST(UpdateSignature, AcceptsBothFormsOfTheKeyAndBothSignatureForms) {
    SigningKey k = SigningKey::make();
    // The parser is not told which form it gets, the two-line text or that text in base64, and
    // must accept both.
    for (const std::string& key_text : {k.public_text(), k.public_setting()}) {
        auto key = updater::parse_public_key(key_text);
        ASSERT_TRUE(key.ok()) << key.error();
        // verify is not told either whether the message was hashed before signing; the signature
        // record says so.
        for (bool prehashed : {true, false}) {
            auto v = updater::verify(*key, k.sign("the package", prehashed, "version:1.0.6"), bytes("the package"));
            ASSERT_TRUE(v.ok()) << v.error();
            EXPECT_EQ(v->trusted_comment, "version:1.0.6");
        }
    }
}

TEST(UpdateSignature, RefusesEverySignatureThatDoesNotHold) {
    SigningKey k = SigningKey::make();
    SigningKey other = SigningKey::make();
    SigningKey same_id_other_key = SigningKey::make();
    // With equal ids the key id comparison passes, so only the signature check itself can refuse
    // this key.
    same_id_other_key.key_id = k.key_id;
    auto key = updater::parse_public_key(k.public_setting());
    ASSERT_TRUE(key.ok());

    std::string good = k.sign("the package");
    std::string forged_comment = good;
    // Both texts have ten characters, so one letter of the comment changes and nothing moves. The
    // signature over the package still holds; only the second one, which covers the comment,
    // fails.
    forged_comment.replace(forged_comment.find("timestamp:"), 10, "timestamq:");
    struct Case {
        const char* name;
        std::string signature;
        std::string message;
        const char* error;
    };
    const Case cases[] = {
        {"another message", good, "the packagE", "The update's signature is not valid"},
        {"another message, not prehashed", k.sign("the package", false), "the packagE",
         "The update's signature is not valid"},
        {"another key", other.sign("the package"), "the package",
         "The update is signed with another key than this application trusts"},
        {"another key under the same id", same_id_other_key.sign("the package"), "the package",
         "The update's signature is not valid"},
        {"a changed trusted comment", forged_comment, "the package",
         "The update's trusted comment is not signed by the update key"},
        {"two lines", "untrusted comment: x\nAAAA\n", "the package",
         "The update's signature could not be read: expected four lines"},
        {"not base64", "untrusted comment: x\n!!!!\ntrusted comment: y\nAAAA\n", "the package",
         "The update's signature could not be read: bad signature line"},
        {"empty", "", "the package", "The update's signature could not be read: expected four lines"},
    };
    for (const auto& c : cases) {
        auto v = updater::verify(*key, c.signature, bytes(c.message));
        ASSERT_FALSE(v.ok()) << c.name;
        EXPECT_EQ(v.error(), c.error) << c.name;
    }
}

TEST(UpdateSignature, RefusesKeysThatAreNotMinisignEd25519Keys) {
    // The last sample has the right two lines, but four base64 characters hold only three bytes,
    // far short of the 42 of a key record.
    for (const char* bad : {"", "bm90IGEga2V5", "untrusted comment: x\n", "untrusted comment: x\nAAAA\n"}) {
        EXPECT_FALSE(updater::parse_public_key(bad).ok()) << bad;
    }
}

// The signing tool's own files, where it is installed, read as the libsodium-made ones do.
TEST(UpdateSignature, VerifiesWhatTheMinisignToolSigns) {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
    test::TempHome home;
    auto dir = home.path();
    test::write_file(dir / "package.tar.gz", "the package's bytes");
    // -W makes a key without a password, so the command does not stop to ask for one. The
    // signature lands beside the package with ".minisig" added to its name.
    std::string cmd = "cd '" + dir.string() +
                      "' && minisign -G -W -p key.pub -s key.sec >/dev/null 2>&1 && "
                      "minisign -S -s key.sec -m package.tar.gz -t 'version:1.0.6' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto key = updater::parse_public_key(test::read_file(dir / "key.pub"));
    ASSERT_TRUE(key.ok()) << key.error();
    auto v = updater::verify(*key, test::read_file(dir / "package.tar.gz.minisig"), bytes("the package's bytes"));
    ASSERT_TRUE(v.ok()) << v.error();
    EXPECT_EQ(v->trusted_comment, "version:1.0.6");
    // The same key and signature over other bytes must fail, which shows that the success above
    // depends on the content.
    EXPECT_FALSE(updater::verify(*key, test::read_file(dir / "package.tar.gz.minisig"), bytes("other bytes")).ok());
}

}  // namespace
}  // namespace quindarex
