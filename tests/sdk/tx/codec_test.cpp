/*
 * Checks that the transaction codec turns wire bytes into structures and back without changing a
 * byte, and that it refuses input it could not reproduce. This matters because signatures cover
 * the serialized message: a different encoding of the same content would no longer verify. The
 * compact-u16 tests come first, since the transaction format puts such a length before its lists.
 * The transaction tests then compare decode and serialize with hand-built bytes and with a
 * transaction from a reference library.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "core/encoding/base64.hpp"
#include "sdk/tx/byte_reader.hpp"
#include "sdk/tx/byte_writer.hpp"
#include "sdk/tx/versioned_transaction.hpp"
#include "tests/sdk/tx/tx_fixtures.hpp"

namespace quindarex_sdk::tx {
namespace {

using quindarex::base64_decode;
using quindarex::test::key_of_byte;
using quindarex::test::keypair_from_byte;

TEST(CompactU16, EncodesAndDecodesTheStandardForms) {
    struct Case {
        std::size_t value;
        std::vector<std::uint8_t> wire;
    };
    // Seven bits go into each byte, lowest group first, and the high bit says that another byte
    // follows. 128 has a zero low group, giving 0x80, then 0x01. 65535 is 127 + 127 * 128 + 3 *
    // 16384, giving 0xFF, 0xFF, 0x03.
    const Case cases[] = {{0, {0x00}},
                          {127, {0x7F}},
                          {128, {0x80, 0x01}},
                          {16383, {0xFF, 0x7F}},
                          {16384, {0x80, 0x80, 0x01}},
                          {65535, {0xFF, 0xFF, 0x03}}};
    for (const auto& c : cases) {
        ByteWriter w;
        ASSERT_TRUE(w.compact_u16(c.value, "len").ok());
        EXPECT_EQ(w.data(), c.wire) << c.value;
        ByteReader r(c.wire);
        auto back = r.compact_u16("len");
        ASSERT_TRUE(back.ok()) << c.value;
        EXPECT_EQ(back.value(), c.value);
        // The value could be right with bytes left over, so this also checks that the reader
        // consumed the whole encoding.
        EXPECT_TRUE(r.at_end());
    }
    ByteWriter w;
    // 65536 is the first value that does not fit. The label passed by the caller leads the error
    // and tells which length was at fault.
    EXPECT_EQ(w.compact_u16(65536, "len").error(), "len: length 65536 does not fit a compact-u16");
}

TEST(CompactU16, RejectsWhatWouldNotReencodeTheSame) {
    struct Case {
        std::vector<std::uint8_t> wire;
        std::string error;
    };
    // 0x80 0x00 spells 0 in two bytes where one will do. 0x80 0x80 0x04 is 4 * 16384 = 65536, one
    // past the limit. In the four-byte case the third byte still asks for another, which is
    // refused whatever that byte holds.
    const Case cases[] = {
        {{0x80, 0x00}, "len: compact-u16 length is not minimally encoded"},
        {{0xFF, 0x80, 0x00}, "len: compact-u16 length is not minimally encoded"},
        {{0x80, 0x80, 0x04}, "len: compact-u16 length overflows 16 bits"},
        {{0x80, 0x80, 0x80, 0x01}, "len: compact-u16 length is longer than three bytes"},
        {{0x80}, "unexpected end of input reading len"},
        {{}, "unexpected end of input reading len"},
    };
    for (const auto& c : cases) {
        ByteReader r(c.wire);
        auto v = r.compact_u16("len");
        ASSERT_FALSE(v.ok());
        EXPECT_EQ(v.error(), c.error);
    }
}

TEST(VersionedTransaction, DecodesHandBuiltLegacyAndReencodesByteForByte) {
    auto other = keypair_from_byte(1), wallet = keypair_from_byte(2);
    auto fx = quindarex::test::legacy_two_signer_tx(other.pubkey(), wallet.pubkey());
    auto tx = VersionedTransaction::decode(fx.bytes);
    ASSERT_TRUE(tx.ok()) << tx.error();
    ASSERT_EQ(tx->signatures.size(), 2u);
    EXPECT_EQ(tx->signatures[0].bytes[0], 0xAA);
    ASSERT_TRUE(tx->message.is_legacy());
    const auto& h = tx->message.header();
    EXPECT_EQ(h.num_required_signatures, 2);
    EXPECT_EQ(h.num_readonly_signed_accounts, 0);
    EXPECT_EQ(h.num_readonly_unsigned_accounts, 1);
    const auto& keys = tx->message.static_account_keys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[1].bytes, wallet.pubkey());
    // The last byte of the 32-byte hash is checked, so a read that starts at the wrong offset or
    // stops short shows up here.
    EXPECT_EQ(tx->message.body().recent_blockhash.bytes[31], 0x42);
    ASSERT_EQ(tx->message.body().instructions.size(), 1u);
    const auto& ix = tx->message.body().instructions[0];
    // The index points into the four account keys, so 3 is the last one. With two signers at the
    // front and one read-only account at the end, that key is the read-only one.
    EXPECT_EQ(ix.program_id_index, 3);
    EXPECT_EQ(ix.accounts, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(ix.data, (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(tx->serialize().value(), fx.bytes);
    auto msg = tx->message.serialize().value();
    // The message serialized alone must equal the tail of the transaction from message_offset, as
    // those are the bytes that get signed.
    EXPECT_EQ(msg, std::vector<std::uint8_t>(fx.bytes.begin() + fx.message_offset, fx.bytes.end()));
}

TEST(VersionedTransaction, DecodesHandBuiltV0WithLookupsAndReencodesByteForByte) {
    auto other = keypair_from_byte(1), wallet = keypair_from_byte(2);
    auto fx = quindarex::test::v0_two_signer_tx(other.pubkey(), wallet.pubkey());
    auto tx = VersionedTransaction::decode(fx.bytes);
    ASSERT_TRUE(tx.ok()) << tx.error();
    ASSERT_FALSE(tx->message.is_legacy());
    const auto& v0 = std::get<V0Message>(tx->message.message);
    EXPECT_EQ(v0.body.header.num_readonly_signed_accounts, 1);
    EXPECT_EQ(v0.body.instructions.at(0).accounts, (std::vector<std::uint8_t>{0, 1, 2, 4}));
    ASSERT_EQ(v0.address_table_lookups.size(), 1u);
    EXPECT_EQ(v0.address_table_lookups[0].account_key.bytes, key_of_byte(0x77));
    EXPECT_EQ(v0.address_table_lookups[0].writable_indexes, (std::vector<std::uint8_t>{5, 6}));
    EXPECT_EQ(v0.address_table_lookups[0].readonly_indexes, (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(tx->serialize().value(), fx.bytes);
    auto msg = tx->message.serialize().value();
    // 0x80 is the version flag with version number 0. It is part of the message, so the signatures
    // cover it too; a legacy message has no such byte.
    EXPECT_EQ(msg.front(), 0x80);
    EXPECT_EQ(msg, std::vector<std::uint8_t>(fx.bytes.begin() + fx.message_offset, fx.bytes.end()));
}

TEST(VersionedTransaction, ReadsAReferenceLibraryTransaction) {
    auto bytes = base64_decode(quindarex::test::kWeb3SignedByBoth).value();
    auto tx = VersionedTransaction::decode(bytes);
    ASSERT_TRUE(tx.ok()) << tx.error();
    EXPECT_EQ(tx->serialize().value(), bytes);
    // The signatures below are verified over the message as written again by this codec, not over
    // the input, so they confirm the encoding independently of the hand-built fixtures.
    auto msg = tx->message.serialize().value();
    auto a = quindarex::test::web3_keypair(1), b = quindarex::test::web3_keypair(2);
    const auto& keys = tx->message.static_account_keys();
    EXPECT_EQ(keys.at(0).bytes, a.pubkey());
    EXPECT_EQ(keys.at(1).bytes, b.pubkey());
    // libsodium returns 0 for a valid signature.
    EXPECT_EQ(crypto_sign_verify_detached(tx->signatures[0].data(), msg.data(), msg.size(), a.pubkey().data()), 0);
    EXPECT_EQ(crypto_sign_verify_detached(tx->signatures[1].data(), msg.data(), msg.size(), b.pubkey().data()), 0);
}

TEST(VersionedTransaction, RejectsEveryTruncationTrailingBytesAndOtherVersions) {
    auto other = keypair_from_byte(1), wallet = keypair_from_byte(2);
    for (const auto& fx : {quindarex::test::legacy_two_signer_tx(other.pubkey(), wallet.pubkey()),
                           quindarex::test::v0_two_signer_tx(other.pubkey(), wallet.pubkey())}) {
        // Cuts the input at each possible length, from nothing to one byte short, so a missing
        // bounds check in any field has a prefix that exposes it.
        for (std::size_t n = 0; n < fx.bytes.size(); ++n) {
            std::span<const std::uint8_t> prefix(fx.bytes.data(), n);
            EXPECT_FALSE(VersionedTransaction::decode(prefix).ok()) << "prefix of " << n;
        }
        auto longer = fx.bytes;
        longer.push_back(0);
        auto r = VersionedTransaction::decode(longer);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "1 trailing bytes after the transaction");

        auto v1 = fx.bytes;
        // The high bit marks a versioned message and the low seven bits hold the number, so 0x81
        // reads as version 1.
        v1[fx.message_offset] = 0x81;
        EXPECT_EQ(VersionedTransaction::decode(v1).error(), "unsupported message version: 1");
    }
    // A signature count written with a redundant zero group would re-encode shorter.
    quindarex::test::WireBytes w;
    // 0x81 0x00 means 1, and the 64 bytes for that one signature are present. The length encoding
    // is thus the reason for the failure, not missing data.
    w.u8({0x81, 0x00}).fill(64, 0);
    EXPECT_EQ(VersionedTransaction::decode(w.v).error(), "signatures: compact-u16 length is not minimally encoded");
    quindarex::test::WireBytes huge;
    // The count is a valid 65535, which would need 4194240 bytes of signatures while 64 are there.
    // The decoder has to end with an error and not rely on the count.
    huge.u8({0xFF, 0xFF, 0x03}).fill(64, 0);
    EXPECT_EQ(VersionedTransaction::decode(huge.v).error(), "unexpected end of input reading signatures");
}

TEST(VersionedTransaction, SerializeFailsOnLengthsBeyondCompactU16) {
    VersionedTransaction tx;
    LegacyMessage m;
    // The structure can hold more data than the wire format can describe. Serializing must fail
    // here: keeping the low 16 bits of 70000 would write a length of 4464.
    m.body.instructions.push_back(CompiledInstruction{0, {}, std::vector<std::uint8_t>(70000, 1)});
    tx.message.message = m;
    auto wire = tx.serialize();
    ASSERT_FALSE(wire.ok());
    EXPECT_EQ(wire.error(), "instruction data: length 70000 does not fit a compact-u16");
}

}  // namespace
}  // namespace quindarex_sdk::tx
