#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/read.hpp"
#include "core/result.hpp"
#include "core/secret/keypair.hpp"
#include "core/secret/secret_bytes.hpp"

namespace quindarex::wallet {

struct Argon2Params {
    std::uint32_t m_kib = 65536;
    std::uint32_t t = 3;
    std::uint32_t p = 1;
    bool operator==(const Argon2Params&) const = default;
};

struct KdfSpec {
    std::string name;
    Argon2Params params;
    std::string salt_b64;
    bool operator==(const KdfSpec&) const = default;
};

struct CipherSpec {
    std::string name;
    std::string nonce_b64;
    std::string ciphertext_b64;
    bool operator==(const CipherSpec&) const = default;
};

// One wallet's keystore file: its keypair sealed under a key derived from the passphrase.
struct KeystoreV1 {
    std::uint8_t version = 1;
    std::string pubkey;
    KdfSpec kdf;
    CipherSpec cipher;
    bool operator==(const KeystoreV1&) const = default;
};

// Associated data of every seal; keystores open only with the constant they were sealed with, so it never changes.
inline constexpr std::string_view kKeystoreAssociatedData = "quindarex-keystore-v1";

// Argon2id v0x13, fixed; stored parameters are never consulted.
inline constexpr std::uint32_t kArgon2MemoryKib = 65536;
inline constexpr std::uint32_t kArgon2Passes = 3;
inline constexpr std::uint32_t kArgon2Parallelism = 1;

std::filesystem::path wallets_dir();
// A wallet name becomes a path only when it is the base58 text of a 32-byte public key.
std::optional<std::filesystem::path> keystore_path_for(std::string_view pubkey);
std::filesystem::path legacy_keystore_path();
bool is_wallet_name(std::string_view pubkey);

Result<SecretArray<32>> derive_key(std::string_view passphrase, std::span<const std::uint8_t> salt);
Result<KeystoreV1> encrypt_keypair(const Keypair& keypair, std::string_view passphrase);
Result<Keypair> decrypt_keystore(const KeystoreV1& record, std::string_view passphrase);

// Pretty JSON in declared member order, without a final newline.
std::string keystore_to_text(const KeystoreV1& record);
// Exactly one JSON value holding a KeystoreV1; the reader's text on failure.
Result<KeystoreV1> keystore_from_text(std::string_view text);

Result<void> save_keystore(const KeystoreV1& record);
// None when the wallet has no keystore file (or its name names none).
Result<std::optional<KeystoreV1>> load_keystore(std::string_view pubkey);
// Names of the "*.keystore.json" entries of the wallets folder, in listing order; never fails.
std::vector<std::string> scan_wallet_pubkeys();

// A whole file as UTF-8 text, failing with the system's text (or the UTF-8 failure).
Result<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace quindarex::wallet

namespace quindarex::json {

template <>
struct Record<wallet::Argon2Params> {
    static const RecordTable<wallet::Argon2Params>& table();
};
template <>
struct Record<wallet::KdfSpec> {
    static const RecordTable<wallet::KdfSpec>& table();
};
template <>
struct Record<wallet::CipherSpec> {
    static const RecordTable<wallet::CipherSpec>& table();
};
template <>
struct Record<wallet::KeystoreV1> {
    static const RecordTable<wallet::KeystoreV1>& table();
};

}  // namespace quindarex::json
