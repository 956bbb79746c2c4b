/*
 * Turns a keystore record into JSON text and back. The table of each record type lists its members
 * once, and both directions use it, so the written and the read form cannot drift apart. A
 * KeystoreV1 reaches its nested records through their own tables.
 */
#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "keystore/keystore.hpp"

namespace quindarex::wallet {

std::string keystore_to_text(const KeystoreV1& r) {
    // The flag selects the indented form; unlock_result_json builds its writer without it.
    json::Writer w(true);
    json::write_value(w, r);
    return w.take();
}

Result<KeystoreV1> keystore_from_text(std::string_view text) {
    // Text that is not JSON fails here with the parser's message; JSON of the wrong shape fails in
    // the read below.
    QX_TRY(json::Value v, json::parse(text));
    return json::read<KeystoreV1>(v);
}

}  // namespace quindarex::wallet

namespace quindarex::json {

using wallet::Argon2Params;
using wallet::CipherSpec;
using wallet::KdfSpec;
using wallet::KeystoreV1;

// Each record's one table reads and writes it, in declared member order.
const RecordTable<Argon2Params>& Record<Argon2Params>::table() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. These member names are part of the file format: renaming one makes existing
    // keystores unreadable.
    static const RecordTable<Argon2Params> t{"Argon2Params",
                                             RecordForm::ObjectOrArray,
                                             {
                                                 field("m_kib", Presence::Required, &Argon2Params::m_kib),
                                                 field("t", Presence::Required, &Argon2Params::t),
                                                 field("p", Presence::Required, &Argon2Params::p),
                                             }};
    return t;
}

const RecordTable<KdfSpec>& Record<KdfSpec>::table() {
    // The params member is itself a record, handled through the Argon2Params table.
    static const RecordTable<KdfSpec> t{"KdfSpec",
                                        RecordForm::ObjectOrArray,
                                        {
                                            field("name", Presence::Required, &KdfSpec::name),
                                            field("params", Presence::Required, &KdfSpec::params),
                                            field("salt_b64", Presence::Required, &KdfSpec::salt_b64),
                                        }};
    return t;
}

const RecordTable<CipherSpec>& Record<CipherSpec>::table() {
    // The tag has no member of its own, because encrypt_keypair stores it as the last 16 bytes of
    // ciphertext_b64.
    static const RecordTable<CipherSpec> t{"CipherSpec",
                                           RecordForm::ObjectOrArray,
                                           {
                                               field("name", Presence::Required, &CipherSpec::name),
                                               field("nonce_b64", Presence::Required, &CipherSpec::nonce_b64),
                                               field("ciphertext_b64", Presence::Required, &CipherSpec::ciphertext_b64),
                                           }};
    return t;
}

const RecordTable<KeystoreV1>& Record<KeystoreV1>::table() {
    // The order here is the order in the file. A new required member would make every keystore
    // written before it fail to load.
    static const RecordTable<KeystoreV1> t{"KeystoreV1",
                                           RecordForm::ObjectOrArray,
                                           {
                                               field("version", Presence::Required, &KeystoreV1::version),
                                               field("pubkey", Presence::Required, &KeystoreV1::pubkey),
                                               field("kdf", Presence::Required, &KeystoreV1::kdf),
                                               field("cipher", Presence::Required, &KeystoreV1::cipher),
                                           }};
    return t;
}

}  // namespace quindarex::json
