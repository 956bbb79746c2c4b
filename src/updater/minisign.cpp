/*
 * Reads minisign public keys and checks signature texts with libsodium. Both readers split their
 * text with lines_of() and decode fixed-size binary records from it. verify() then works in two
 * stages: the first signature must hold over the message or its hash, and the second over the
 * first signature together with the trusted comment. The comment is returned only after both have
 * held.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "core/encoding/base64.hpp"

namespace quindarex::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Splits on "\n", dropping a "\r" before it, so that files written on any system read the same.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into `text`, which must outlive them. A final line break adds no empty line:
    // "a\r\nb\n" gives "a" and "b".
    std::vector<std::string_view> out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool sodium_ready() {
    // sodium_init returns 0 on first success, 1 when already initialised and -1 on failure. The
    // static makes it run once, even with several threads, and a failure is remembered too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
    // Declared outside the branch because `text`, and later the views in `lines`, point into it.
    std::string decoded;
    if (!starts_with(text, kUntrusted)) {
        auto outer = base64_decode(text);
        if (!outer.ok()) return err("The update key is not valid: " + outer.error());
        decoded.assign(outer->begin(), outer->end());
        text = decoded;
    }
    auto lines = lines_of(text);
    if (lines.size() < 2 || !starts_with(lines[0], kUntrusted)) {
        return err("The update key is not valid: expected a comment line and a key line");
    }
    auto record = base64_decode(lines[1]);
    if (!record.ok()) return err("The update key is not valid: " + record.error());
    // The record has 2 algorithm letters, 8 id bytes and 32 key bytes, 42 in all, so the id starts
    // at offset 2 and the key at offset 10. The size is tested first so that the indexing stays in
    // range.
    if (record->size() != 42 || (*record)[0] != 'E' || (*record)[1] != 'd') {
        return err("The update key is not valid: not an Ed25519 key record");
    }
    PublicKey key;
    std::copy_n(record->begin() + 2, 8, key.key_id.begin());
    std::copy_n(record->begin() + 10, 32, key.key.begin());
    return key;
}

Result<Verified> verify(const PublicKey& key, std::string_view signature_text, std::span<const std::uint8_t> message) {
    if (!sodium_ready()) return err("The signature check could not start");
    auto lines = lines_of(signature_text);
    if (lines.size() < 4 || !starts_with(lines[0], kUntrusted) || !starts_with(lines[2], kTrusted)) {
        return err("The update's signature could not be read: expected four lines");
    }
    auto record = base64_decode(lines[1]);
    // Here the layout is 2 algorithm letters, 8 id bytes and a 64-byte signature, 74 in all; the
    // signature therefore starts at offset 10.
    if (!record.ok() || record->size() != 74)
        return err("The update's signature could not be read: bad signature line");
    const bool prehashed = (*record)[0] == 'E' && (*record)[1] == 'D';
    if (!prehashed && !((*record)[0] == 'E' && (*record)[1] == 'd')) {
        return err("The update's signature could not be read: unknown signature algorithm");
    }
    // The id is a label and proves nothing by itself. Comparing it first lets a package signed
    // with another key get a clearer message than a failed signature would give.
    if (!std::equal(key.key_id.begin(), key.key_id.end(), record->begin() + 2)) {
        return err("The update is signed with another key than this application trusts");
    }
    const std::uint8_t* sig = record->data() + 10;

    // The digest must live outside the branch below, since `signed_bytes` may point into it when
    // the signature is checked.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    const std::uint8_t* signed_bytes = message.data();
    std::size_t signed_size = message.size();
    if (prehashed) {
        // The null key of length 0 selects plain, unkeyed hashing. The digest has the maximum size
        // of 64 bytes, and the signer must have used the same length for the signature to hold.
        crypto_generichash(digest.data(), digest.size(), message.data(), message.size(), nullptr, 0);
        signed_bytes = digest.data();
        signed_size = digest.size();
    }
    if (crypto_sign_verify_detached(sig, signed_bytes, signed_size, key.key.data()) != 0) {
        return err("The update's signature is not valid");
    }

    std::string_view comment = lines[2].substr(kTrusted.size());
    auto global = base64_decode(lines[3]);
    if (!global.ok() || global->size() != crypto_sign_BYTES) {
        return err("The update's signature could not be read: bad trusted comment signature");
    }
    // The second signature covers the 64 raw signature bytes followed by the comment, without its
    // "trusted comment: " prefix or line end. This binds the comment to this one signature, so a
    // comment taken from another signature text fails.
    std::vector<std::uint8_t> covered(sig, sig + crypto_sign_BYTES);
    covered.insert(covered.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), covered.data(), covered.size(), key.key.data()) != 0) {
        return err("The update's trusted comment is not signed by the update key");
    }
    return Verified{std::string(comment)};
}

}  // namespace quindarex::updater
