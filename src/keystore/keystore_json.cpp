#include "core/json/parse.hpp"
#include "core/json/write.hpp"
#include "keystore/keystore.hpp"

namespace quindarex::wallet {

std::string keystore_to_text(const KeystoreV1& r) {
    json::Writer w(true);
    w.begin_object();
    w.key("version").uinteger(r.version);
    w.key("pubkey").string(r.pubkey);
    w.key("kdf").begin_object();
    w.key("name").string(r.kdf.name);
    w.key("params").begin_object();
    w.key("m_kib").uinteger(r.kdf.params.m_kib);
    w.key("t").uinteger(r.kdf.params.t);
    w.key("p").uinteger(r.kdf.params.p);
    w.end_object();
    w.key("salt_b64").string(r.kdf.salt_b64);
    w.end_object();
    w.key("cipher").begin_object();
    w.key("name").string(r.cipher.name);
    w.key("nonce_b64").string(r.cipher.nonce_b64);
    w.key("ciphertext_b64").string(r.cipher.ciphertext_b64);
    w.end_object();
    w.end_object();
    return w.take();
}

Result<KeystoreV1> keystore_from_text(std::string_view text) {
    QX_TRY(json::Value v, json::parse(text));
    return json::read<KeystoreV1>(v);
}

}  // namespace quindarex::wallet

namespace quindarex::json {

using wallet::Argon2Params;
using wallet::CipherSpec;
using wallet::KdfSpec;
using wallet::KeystoreV1;

Result<Argon2Params> Reader<Argon2Params>::read(const Value& v) {
    static const std::vector<RecordField<Argon2Params>> fields = {
        field("m_kib", Presence::Required, &Argon2Params::m_kib),
        field("t", Presence::Required, &Argon2Params::t),
        field("p", Presence::Required, &Argon2Params::p),
    };
    return read_record(v, "Argon2Params", fields, Argon2Params{});
}

Result<KdfSpec> Reader<KdfSpec>::read(const Value& v) {
    static const std::vector<RecordField<KdfSpec>> fields = {
        field("name", Presence::Required, &KdfSpec::name),
        field("params", Presence::Required, &KdfSpec::params),
        field("salt_b64", Presence::Required, &KdfSpec::salt_b64),
    };
    return read_record(v, "KdfSpec", fields, KdfSpec{});
}

Result<CipherSpec> Reader<CipherSpec>::read(const Value& v) {
    static const std::vector<RecordField<CipherSpec>> fields = {
        field("name", Presence::Required, &CipherSpec::name),
        field("nonce_b64", Presence::Required, &CipherSpec::nonce_b64),
        field("ciphertext_b64", Presence::Required, &CipherSpec::ciphertext_b64),
    };
    return read_record(v, "CipherSpec", fields, CipherSpec{});
}

Result<KeystoreV1> Reader<KeystoreV1>::read(const Value& v) {
    static const std::vector<RecordField<KeystoreV1>> fields = {
        field("version", Presence::Required, &KeystoreV1::version),
        field("pubkey", Presence::Required, &KeystoreV1::pubkey),
        field("kdf", Presence::Required, &KeystoreV1::kdf),
        field("cipher", Presence::Required, &KeystoreV1::cipher),
    };
    return read_record(v, "KeystoreV1", fields, KeystoreV1{});
}

}  // namespace quindarex::json
