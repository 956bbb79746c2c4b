/*
 * Checks how a key pair is sealed under a passphrase and opened again. Key derivation is compared
 * with libsodium's, and HandSealer builds records by calling the cipher directly, so
 * decrypt_keystore is also tested on contents that encrypt_keypair did not produce. The failure
 * tests cover the stages a record passes: base64 decoding, salt length, authentication, and then
 * the length and matching halves of the decrypted key. The last test takes encrypt_keypair's own
 * records through decrypt_keystore, both intact and altered.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "core/encoding/base58.hpp"
#include "core/encoding/base64.hpp"
#include "keystore/keystore.hpp"

namespace quindarex::wallet {
namespace {

TEST(DeriveKey, MatchesAnIndependentArgon2idAndRefusesShortSalts) {
    std::uint8_t salt[16];
    // Gives 1, 8, 15 and so on up to 106: fixed bytes, so both derivations start from the same
    // salt. crypto_pwhash takes exactly 16 of them.
    for (int i = 0; i < 16; ++i) salt[i] = static_cast<std::uint8_t>(i * 7 + 1);
    auto key = derive_key("correct horse", salt);
    ASSERT_TRUE(key.ok()) << key.error();
    // libsodium's own Argon2id (v0x13) with the same fixed cost: 3 passes over 64 MiB.
    std::uint8_t expected[32];
    // 13 is the passphrase's length without the terminating zero. 64 << 20 is 67108864 bytes, the
    // same memory as the 65536 KiB written in the records below.
    ASSERT_EQ(crypto_pwhash(expected, 32, "correct horse", 13, salt, 3, 64ull << 20, crypto_pwhash_ALG_ARGON2ID13), 0);
    EXPECT_EQ(std::memcmp(key->data(), expected, 32), 0);

    std::uint8_t four[4] = {1, 2, 3, 4};
    auto short_salt = derive_key("x", four);
    ASSERT_FALSE(short_salt.ok());
    EXPECT_EQ(short_salt.error(), "Argon2 hash: Salt is too short");
}

// A record sealed here, apart from encrypt_keypair, with the format's fixed associated data.
struct HandSealer {
    std::string passphrase = "hand sealed";
    std::vector<std::uint8_t> salt;
    SecretArray<32> key;

    // Derives the key once, so one sealer can make several records without repeating the costly
    // step. ASSERT macros cannot be used in a constructor, so a failure is recorded with EXPECT
    // and the key is left as it was built.
    explicit HandSealer(std::size_t salt_len) : salt(salt_len, 0x5a) {
        auto k = derive_key(passphrase, salt);
        EXPECT_TRUE(k.ok());
        if (k.ok()) key = *k;
    }

    // Encryption uses the full 24-byte nonce and only the stored copy is resized, so nonce_len =
    // 23 gives a record whose sole fault is its nonce.
    KeystoreV1 seal(const std::vector<std::uint8_t>& plain, std::size_t nonce_len = 24) const {
        std::vector<std::uint8_t> nonce(24, 0x11);
        std::vector<std::uint8_t> out(plain.size() + 16);
        unsigned long long mac_len = 0;
        // The detached call is given the tag's place right behind the ciphertext, so out holds
        // both in one run: 64 bytes of key pair become 80. 21 is the length of the associated
        // data, which must match on opening.
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
            out.data(), out.data() + plain.size(), &mac_len, plain.data(), plain.size(),
            reinterpret_cast<const unsigned char*>("quindarex-keystore-v1"), 21, nullptr, nonce.data(), key.data());
        nonce.resize(nonce_len, 0x11);
        KeystoreV1 r;
        r.pubkey = "ignored";
        r.kdf = {"argon2id", {65536, 3, 1}, base64_encode(salt)};
        r.cipher = {"xchacha20poly1305", base64_encode(nonce), base64_encode(out)};
        return r;
    }
};

std::vector<std::uint8_t> keypair_bytes(const Keypair& kp) {
    return {kp.secret_bytes().data(), kp.secret_bytes().data() + 64};
}

TEST(DecryptKeystore, OpensAnyAcceptedSaltAndReportsEachFaultAfterDerivation) {
    HandSealer sealer(12);
    Keypair kp = Keypair::generate();

    auto opened = decrypt_keystore(sealer.seal(keypair_bytes(kp)), sealer.passphrase);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened->pubkey(), kp.pubkey());

    std::vector<std::uint8_t> longer(96, 3);
    std::vector<std::uint8_t> mismatched = keypair_bytes(kp);
    // Index 40 lies in the second half of the 64 bytes, which holds the public key, so it no
    // longer belongs to the secret half.
    mismatched[40] ^= 1;
    // The first two records authenticate and are refused for what they contain. The third never
    // gets that far, and its short nonce is reported with the same text as a wrong passphrase.
    struct Case {
        const char* what;
        KeystoreV1 record;
        const char* error;
    } cases[] = {
        {"plaintext of 96 bytes", sealer.seal(longer), "Decrypted key has invalid length"},
        {"public half of another key", sealer.seal(mismatched), "Invalid keypair: signature error"},
        {"nonce of 23 bytes", sealer.seal(keypair_bytes(kp), 23), "Invalid passphrase or corrupted keystore"},
    };
    for (const auto& c : cases) {
        auto r = decrypt_keystore(c.record, sealer.passphrase);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
    }
    KeystoreV1 tiny = sealer.seal(keypair_bytes(kp));
    // 15 bytes cannot even hold the 16-byte tag.
    tiny.cipher.ciphertext_b64 = base64_encode(std::vector<std::uint8_t>(15, 9));
    auto r = decrypt_keystore(tiny, sealer.passphrase);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Invalid passphrase or corrupted keystore");
}

TEST(DecryptKeystore, BadBase64IsReportedBeforeAnyDerivation) {
    // Each field is well-formed base64 for 16, 24 and 3 bytes. The ciphertext is too short to
    // open, but the errors expected here arise before that matters.
    KeystoreV1 good;
    good.kdf.salt_b64 = "AAAAAAAAAAAAAAAAAAAAAA==";
    good.cipher.nonce_b64 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    good.cipher.ciphertext_b64 = "AAAA";
    struct Case {
        // Each row sets one of the two member pointers, which picks the field to spoil; the other
        // stays null and is skipped.
        std::string KdfSpec::*kdf_member;
        std::string CipherSpec::*cipher_member;
        const char* error;
    } cases[] = {
        {&KdfSpec::salt_b64, nullptr, "Bad salt: Invalid last symbol 66, offset 21."},
        {nullptr, &CipherSpec::nonce_b64, "Bad nonce: Invalid last symbol 66, offset 21."},
        {nullptr, &CipherSpec::ciphertext_b64, "Bad ciphertext: Invalid last symbol 66, offset 21."},
    };
    for (const auto& c : cases) {
        KeystoreV1 r = good;
        // 22 symbols carry 132 bits for 16 bytes, so the last four bits must be zero. 'B' has the
        // value 1 and sets one of them; it is character 66, at offset 21.
        std::string noncanonical = "AAAAAAAAAAAAAAAAAAAAAB==";
        if (c.kdf_member) r.kdf.*c.kdf_member = noncanonical;
        if (c.cipher_member) r.cipher.*c.cipher_member = noncanonical;
        auto out = decrypt_keystore(r, "pw");
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.error(), c.error);
    }
    // A byte outside the alphabet is refused, not read as one of its symbols: keystore texts are not malleable.
    KeystoreV1 high = good;
    // The literal is split because a hex escape takes in every hex digit that follows, and "\xffA"
    // would be read as one escape.
    high.cipher.ciphertext_b64 =
        "AA\xff"
        "A";
    auto refused = decrypt_keystore(high, "pw");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Bad ciphertext: Invalid symbol 255, offset 2.");

    KeystoreV1 short_salt = good;
    // Decodes to four bytes. The ciphertext is too short as well, yet the salt is reported, so
    // derivation comes before the cipher.
    short_salt.kdf.salt_b64 = "AAAAAA==";
    auto out = decrypt_keystore(short_salt, "pw");
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "Argon2 hash: Salt is too short");
}

TEST(EncryptKeypair, FreshSaltAndNonceEachTimeAndOnlyTheRightPassphraseOpens) {
    Keypair kp = Keypair::generate();
    auto a = encrypt_keypair(kp, "pass");
    auto b = encrypt_keypair(kp, "pass");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->version, 1);
    EXPECT_EQ(a->pubkey, kp.pubkey_b58());
    EXPECT_EQ(a->kdf.name, "argon2id");
    EXPECT_EQ(a->kdf.params, (Argon2Params{65536, 3, 1}));
    // The text lengths follow from the bytes: 16 of salt give 24 characters, 24 of nonce give 32,
    // and 64 of key plus 16 of tag give 108.
    EXPECT_EQ(a->kdf.salt_b64.size(), 24u);
    EXPECT_EQ(a->cipher.name, "xchacha20poly1305");
    EXPECT_EQ(a->cipher.nonce_b64.size(), 32u);
    EXPECT_EQ(a->cipher.ciphertext_b64.size(), 108u);
    EXPECT_NE(a->kdf.salt_b64, b->kdf.salt_b64);
    EXPECT_NE(a->cipher.nonce_b64, b->cipher.nonce_b64);
    EXPECT_NE(a->cipher.ciphertext_b64, b->cipher.ciphertext_b64);

    // Neither the version nor the stored parameters are consulted.
    KeystoreV1 other_params = *b;
    other_params.version = 2;
    other_params.kdf.params = {1024, 1, 4};
    // The KDF's name and the outer pubkey are replaced too, and the record still opens: the public
    // key comes from the sealed bytes.
    other_params.kdf.name = "scrypt";
    other_params.pubkey = "someone else";
    auto opened = decrypt_keystore(other_params, "pass");
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened->pubkey(), kp.pubkey());

    KeystoreV1 flipped = *a;
    // Swaps in another valid symbol, whichever one was there, so the text still decodes and only
    // authentication can fail.
    flipped.cipher.ciphertext_b64[10] = flipped.cipher.ciphertext_b64[10] == 'A' ? 'B' : 'A';
    auto wrong = decrypt_keystore(*a, "Pass");
    auto tampered = decrypt_keystore(flipped, "pass");
    ASSERT_FALSE(wrong.ok());
    ASSERT_FALSE(tampered.ok());
    EXPECT_EQ(wrong.error(), "Invalid passphrase or corrupted keystore");
    // One text for both cases: the caller cannot tell a wrong passphrase from an altered file.
    EXPECT_EQ(tampered.error(), wrong.error());
}

}  // namespace
}  // namespace quindarex::wallet
