// A keystore file that reads must write and read back as the same record, and writing that again must give
// the same text; its salt, nonce and ciphertext texts, where the strict base64 reader accepts them, are the
// canonical texts of their bytes. (The key derivation is not run: it takes 64 MiB and a good part of a second.)
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/base64_readers.hpp"
#include "fuzz/check.hpp"
#include "keystore/keystore.hpp"

using quindarex::fuzz::check;
namespace wallet = quindarex::wallet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto record = wallet::keystore_from_text(quindarex::fuzz::as_text(data, size));
    if (!record.ok()) {
        check(!record.error().empty(), "empty failure text");
        return 0;
    }
    std::string written = wallet::keystore_to_text(*record);
    auto again = wallet::keystore_from_text(written);
    check(again.ok(), "a written keystore does not read", written);
    check(*again == *record, "a keystore read back different", written);
    check(wallet::keystore_to_text(*again) == written, "writing is not stable", written);

    for (const std::string* b64 : {&record->kdf.salt_b64, &record->cipher.nonce_b64, &record->cipher.ciphertext_b64}) {
        auto bytes = quindarex::fuzz::keystore_base64_decode(*b64);
        if (bytes.ok()) {
            check(quindarex::fuzz::base64_encode(std::span(bytes->data(), bytes->size())) == *b64,
                  "a keystore text decoded that is not canonical", *b64);
        }
    }
    return 0;
}
