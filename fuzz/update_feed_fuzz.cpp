// The update feed's readers: the manifest, the minisign signature and the version. A manifest that reads names
// a version that reads again as itself, an https:// package and the signature its JSON holds; a signature text
// never verifies over a message it was not made for, and a refusal is one of the named texts; versions order
// consistently. A signature this target makes over the input verifies, and only over the input.
#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/encoding/base64.hpp"
#include "core/json/parse.hpp"
#include "fuzz/check.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

using quindarex::fuzz::as_bytes;
using quindarex::fuzz::as_text;
using quindarex::fuzz::check;
namespace updater = quindarex::updater;

namespace {

struct Key {
    updater::PublicKey key;
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};
};

// One key for the whole run, from a fixed seed, so that every finding replays.
const Key& fixed_key() {
    static const Key k = [] {
        if (sodium_init() < 0) std::abort();
        Key made;
        std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
        seed.fill(7);
        crypto_sign_seed_keypair(made.key.key.data(), made.sk.data(), seed.data());
        made.key.key_id.fill(3);
        return made;
    }();
    return k;
}

std::string sign(const Key& k, std::string_view message, std::string_view comment) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const std::uint8_t*>(message.data()),
                       message.size(), nullptr, 0);
    std::array<std::uint8_t, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, digest.data(), digest.size(), k.sk.data());
    std::vector<std::uint8_t> record = {'E', 'D'};
    record.insert(record.end(), k.key.key_id.begin(), k.key.key_id.end());
    record.insert(record.end(), sig.begin(), sig.end());
    std::vector<std::uint8_t> covered(sig.begin(), sig.end());
    covered.insert(covered.end(), comment.begin(), comment.end());
    std::array<std::uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, covered.data(), covered.size(), k.sk.data());
    return "untrusted comment: fuzz\n" + quindarex::base64_encode(record) +
           "\ntrusted comment: " + std::string(comment) + "\n" + quindarex::base64_encode(global) + "\n";
}

const std::set<std::string>& refusals() {
    static const std::set<std::string> texts = {
        "The update's signature could not be read: expected four lines",
        "The update's signature could not be read: bad signature line",
        "The update's signature could not be read: unknown signature algorithm",
        "The update's signature could not be read: bad trusted comment signature",
        "The update is signed with another key than this application trusts",
        "The update's signature is not valid",
        "The update's trusted comment is not signed by the update key",
    };
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = as_text(data, size);
    const Key& key = fixed_key();

    if (auto m = updater::parse_manifest(text); m.ok()) {
        auto again = updater::Version::parse(m->version.text);
        check(again.ok() && updater::compare(*again, m->version) == 0, "a manifest's version does not read again",
              text);
        check(m->url.starts_with("https://"), "a manifest without an https:// package was taken", text);
        auto json = quindarex::json::parse(text);
        check(json.ok() && json->find("signature") && json->find("signature")->is_string(),
              "a manifest read without a signature text", text);
        auto decoded = quindarex::base64_decode(json->find("signature")->as_string());
        check(decoded.ok() && std::string(decoded->begin(), decoded->end()) == m->signature,
              "a manifest's signature is not its JSON's", text);
    } else {
        check(m.error().starts_with("The update manifest could not be read: "), "an unnamed manifest refusal",
              m.error());
    }

    // The input as a signature over a message it was not made for.
    auto v = updater::verify(key.key, text, as_bytes("a package"));
    check(!v.ok(), "a text from outside verified", text);
    check(refusals().count(v.error()) == 1, "an unnamed signature refusal: " + v.error(), text);

    // A signature made here over the input holds over it alone.
    std::string made = sign(key, text, "fuzz");
    auto good = updater::verify(key.key, made, as_bytes(text));
    check(good.ok() && good->trusted_comment == "fuzz", "a signature over the input does not verify", made);
    std::string other(text);
    other.push_back('x');
    check(!updater::verify(key.key, made, as_bytes(other)).ok(), "a signature verified over other bytes", made);

    // Versions: a text that reads orders against itself and others consistently.
    if (auto a = updater::Version::parse(text); a.ok()) {
        check(updater::compare(*a, *a) == 0, "a version is not equal to itself", text);
        for (const char* s : {"1.0.5", "1.0.6-beta.1", "0.0.0", "10.0.0+x"}) {
            auto b = updater::Version::parse(s);
            check(b.ok() && updater::compare(*a, *b) == -updater::compare(*b, *a), "version order is not antisymmetric",
                  text);
        }
    }
    return 0;
}
