/*
 * Seals a wallet's 64 secret bytes under a passphrase and opens them again. Both directions run
 * the passphrase and the record's salt through the same Argon2id derivation, then use the
 * resulting 32-byte key with XChaCha20-Poly1305 and the fixed associated data. The stored
 * ciphertext is the encrypted key followed by its authentication tag, and opening splits it at
 * that point.
 */
#include <argon2.h>
#include <sodium.h>

#include <cstring>

#include "core/encoding/base64.hpp"
#include "keystore/keystore.hpp"

namespace quindarex::wallet {

namespace {

constexpr std::size_t kSaltLen = 16;
constexpr std::size_t kNonceLen = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagLen = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// One text covers a wrong passphrase and damaged data alike, because a failed tag check cannot
// tell them apart.
constexpr const char* kOpenFailed = "Invalid passphrase or corrupted keystore";

const unsigned char* ad_bytes() { return reinterpret_cast<const unsigned char*>(kKeystoreAssociatedData.data()); }

}  // namespace

// The cost comes from the constants, so changing any of them gives another key for the same
// passphrase and existing keystores no longer open. Argon2 refuses a salt shorter than 8 bytes,
// which comes back as an error here.
Result<SecretArray<32>> derive_key(std::string_view passphrase, std::span<const std::uint8_t> salt) {
    SecretArray<32> key;
    int rc = argon2id_hash_raw(kArgon2Passes, kArgon2MemoryKib, kArgon2Parallelism, passphrase.data(),
                               passphrase.size(), salt.data(), salt.size(), key.data(), key.size());
    if (rc != ARGON2_OK) return err(std::string("Argon2 hash: ") + argon2_error_message(rc));
    return key;
}

Result<KeystoreV1> encrypt_keypair(const Keypair& keypair, std::string_view passphrase) {
    std::uint8_t salt[kSaltLen];
    std::uint8_t nonce[kNonceLen];
    // Salt and nonce are drawn afresh for each seal, so sealing the same wallet twice with one
    // passphrase gives different keys and ciphertexts.
    randombytes_buf(salt, sizeof salt);
    randombytes_buf(nonce, sizeof nonce);
    QX_TRY(SecretArray<32> key, derive_key(passphrase, salt));

    // Room for the 64 key bytes and the 16-byte tag, 80 in all.
    SecretBytes sealed(64 + kTagLen);
    std::memcpy(sealed.data(), keypair.secret_bytes().data(), 64);
    unsigned long long tag_len = 0;
    // Encrypts in place: the ciphertext overwrites the plain key, and the tag is written from
    // offset 64.
    if (crypto_aead_xchacha20poly1305_ietf_encrypt_detached(sealed.data(), sealed.data() + 64, &tag_len, sealed.data(),
                                                            64, ad_bytes(), kKeystoreAssociatedData.size(), nullptr,
                                                            nonce, key.data()) != 0 ||
        tag_len != kTagLen) {
        return err("Encryption failed: the cipher refused its input");
    }

    KeystoreV1 r;
    r.version = 1;
    r.pubkey = keypair.pubkey_b58();
    r.kdf.name = "argon2id";
    r.kdf.params = Argon2Params{kArgon2MemoryKib, kArgon2Passes, kArgon2Parallelism};
    r.kdf.salt_b64 = base64_encode(salt);
    r.cipher.name = "xchacha20poly1305";
    r.cipher.nonce_b64 = base64_encode(nonce);
    r.cipher.ciphertext_b64 = base64_encode(std::span<const std::uint8_t>(sealed.data(), sealed.size()));
    return r;
}

// Decoding errors name the broken member, while a wrong length or a failed tag gives the common
// text.
Result<Keypair> decrypt_keystore(const KeystoreV1& record, std::string_view passphrase) {
    auto salt = base64_decode_secret(record.kdf.salt_b64);
    if (!salt.ok()) return err("Bad salt: " + salt.error());
    auto nonce = base64_decode_secret(record.cipher.nonce_b64);
    if (!nonce.ok()) return err("Bad nonce: " + nonce.error());
    auto sealed = base64_decode_secret(record.cipher.ciphertext_b64);
    if (!sealed.ok()) return err("Bad ciphertext: " + sealed.error());
    QX_TRY(SecretArray<32> key, derive_key(passphrase, std::span(salt->data(), salt->size())));

    if (nonce->size() != kNonceLen) return err(kOpenFailed);
    // Must come before the subtraction below, which would wrap around for fewer than 16 bytes.
    if (sealed->size() < kTagLen) return err(kOpenFailed);
    std::size_t plain_len = sealed->size() - kTagLen;
    SecretBytes plain(plain_len == 0 ? 1 : plain_len);  // never a null buffer for the cipher
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
            plain.data(), nullptr, sealed->data(), plain_len, sealed->data() + plain_len, ad_bytes(),
            kKeystoreAssociatedData.size(), nonce->data(), key.data()) != 0) {
        return err(kOpenFailed);
    }
    // Reached only when the tag matched, so the passphrase was right but the sealed content is not
    // a 64-byte key.
    if (plain_len != 64) return err("Decrypted key has invalid length");
    auto kp = Keypair::from_bytes(std::span<const std::uint8_t>(plain.data(), plain_len));
    if (!kp.ok()) return err("Invalid keypair: " + kp.error());
    return std::move(kp).value();
}

}  // namespace quindarex::wallet
