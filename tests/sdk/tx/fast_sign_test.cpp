/*
 * Checks the signer that writes a wallet's signature straight into serialized transaction bytes,
 * without building the transaction structures. The signer finds the wallet among the required
 * signer keys of the message, and that index selects the signature slot to overwrite. The base64
 * entry point decodes, signs and encodes again, and adds its own prefix to errors from the
 * byte-level one. The tests verify the new signature and compare the remaining bytes, and after a
 * refusal they require an unchanged buffer. The lenient length reader used for this format is
 * tested at the end.
 */
#include "sdk/tx/fast_sign.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "core/encoding/base64.hpp"
#include "sdk/tx/shortvec.hpp"
#include "tests/sdk/tx/tx_fixtures.hpp"

namespace quindarex_sdk::tx {
namespace {

using quindarex::base64_decode;
using quindarex::base64_encode;
using quindarex::test::key_of_byte;
using quindarex::test::keypair_from_byte;
using quindarex::test::WireBytes;

// Signs the fixture through the base64 entry point and checks that exactly slot 1 changed and verifies.
void expect_slot_one_signed(const quindarex::test::TwoSignerTx& fx, const quindarex::Keypair& wallet) {
    const std::string input = base64_encode(fx.bytes);
    const std::string input_copy = input;
    auto signed_b64 = sign_unsigned_tx_b64_fast(input, wallet);
    ASSERT_TRUE(signed_b64.ok()) << signed_b64.error().text();
    EXPECT_EQ(input, input_copy);
    auto out = base64_decode(signed_b64.value()).value();
    ASSERT_EQ(out.size(), fx.bytes.size());
    // One count byte and the other signer's 64-byte signature come first, so the wallet's slot
    // covers bytes 65 to 128.
    const std::size_t slot = 1 + 64;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i >= slot && i < slot + 64) continue;
        ASSERT_EQ(out[i], fx.bytes[i]) << "byte " << i << " changed";
    }
    const std::uint8_t* msg = out.data() + fx.message_offset;
    const std::size_t msg_len = out.size() - fx.message_offset;
    // The signature covers the message alone, not the count or the slots. That is why one signer
    // can fill its slot without invalidating the signature of another.
    EXPECT_EQ(crypto_sign_verify_detached(out.data() + slot, msg, msg_len, wallet.pubkey().data()), 0);
}

TEST(FastSign, PatchesOnlyTheWalletSlotOfALegacyMessage) {
    auto other = keypair_from_byte(1), wallet = keypair_from_byte(2);
    expect_slot_one_signed(quindarex::test::legacy_two_signer_tx(other.pubkey(), wallet.pubkey()), wallet);
}

TEST(FastSign, PatchesOnlyTheWalletSlotOfAV0MessageWithLookups) {
    auto other = keypair_from_byte(1), wallet = keypair_from_byte(2);
    // Here the message starts with its version byte, which must be skipped to find the header but
    // still be included in the signed bytes.
    expect_slot_one_signed(quindarex::test::v0_two_signer_tx(other.pubkey(), wallet.pubkey()), wallet);
}

TEST(FastSign, CompletesAReferenceLibraryTransactionExactly) {
    // Ed25519 is deterministic: signing B's slot must give the reference library's fully signed bytes.
    auto b = quindarex::test::web3_keypair(2);
    // The input already carries A's signature, so an exact match also shows that the existing
    // signature was kept.
    auto out = sign_unsigned_tx_b64_fast(quindarex::test::kWeb3SignedByA, b);
    ASSERT_TRUE(out.ok()) << out.error().text();
    EXPECT_EQ(out.value(), quindarex::test::kWeb3SignedByBoth);
}

TEST(FastSign, SignsSlotZeroOfASingleSignerTransaction) {
    auto wallet = keypair_from_byte(2);
    WireBytes w;
    w.u8({0x01}).fill(64, 0);
    // The header asks for one signer and two keys follow, the wallet first, so its index is 0.
    // With one count byte and one slot, the message starts at byte 65.
    w.u8({0x01, 0x00, 0x01, 0x02}).key(wallet.pubkey()).key(key_of_byte(0x55)).fill(32, 0x42).u8({0x00});
    auto signed_b64 = sign_unsigned_tx_b64_fast(base64_encode(w.v), wallet);
    ASSERT_TRUE(signed_b64.ok()) << signed_b64.error().text();
    auto out = base64_decode(signed_b64.value()).value();
    EXPECT_EQ(crypto_sign_verify_detached(out.data() + 1, out.data() + 65, out.size() - 65, wallet.pubkey().data()), 0);
    EXPECT_TRUE(std::equal(out.begin() + 65, out.end(), w.v.begin() + 65));
}

TEST(FastSign, NeverSignsASlotThatIsNotTheWallets) {
    auto wallet = keypair_from_byte(2);
    // One slot, one required signer, and the wallet is not that signer: refused, not signed blindly.
    WireBytes one;
    one.u8({0x01}).fill(64, 0);
    // The wallet is listed, but at index 1 while the header requires one signer. Searching the
    // whole key list would find it and choose a slot that does not exist.
    one.u8({0x01, 0x00, 0x01, 0x02}).key(key_of_byte(0x11)).key(wallet.pubkey()).fill(32, 0x42).u8({0x00});
    std::vector<std::uint8_t> buf = one.v;
    auto r = patch_sign_transaction_in_place(buf, wallet);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "signer pubkey not found among required signer accounts in tx message");
    // The refusal must come before any write, so the caller still holds the original bytes.
    EXPECT_EQ(buf, one.v);
}

TEST(FastSign, ReportsEachMalformedInputWithItsText) {
    auto wallet = keypair_from_byte(2);
    const auto pk = wallet.pubkey();
    // Builds a legacy message without instructions. The prefix holds three header bytes and the
    // key count, and that fourth number has to match the number of keys passed.
    auto msg_with = [&](std::initializer_list<int> prefix, std::vector<quindarex::Pubkey> keys) {
        WireBytes w;
        w.u8(prefix);
        for (const auto& k : keys) w.key(k);
        w.fill(32, 0x42).u8({0x00});
        return w.v;
    };
    // The first argument is taken by value, so one_slot and two_slots stay intact for the cases
    // that follow.
    auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<std::uint8_t> two_slots(1 + 128, 0);
    two_slots[0] = 0x02;
    std::vector<std::uint8_t> one_slot(1 + 64, 0);
    one_slot[0] = 0x01;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    // The cases follow the order of parsing: signature count, slots, version, header, keys, then
    // the search for the wallet. The 35-bit count is readable but asks for far more than the
    // buffer holds, so it fails as truncated. A fifth byte that still asks for another is an
    // overflow. A wallet listed twice is refused because the slot to sign would be ambiguous.
    const Case cases[] = {
        {"empty", {}, "shortvec byte out of range"},
        {"count runs off the end", {0x80}, "shortvec byte out of range"},
        {"35-bit count", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "transaction is truncated (signatures)"},
        {"six-byte count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "shortvec length overflow"},
        {"count beyond buffer", join({0x03}, std::vector<std::uint8_t>(100, 0)),
         "transaction is truncated (signatures)"},
        {"message is empty", one_slot, "message is empty"},
        {"version 1", join(one_slot, {0x81, 0x01, 0x00, 0x00, 0x00}), "unsupported Solana message version: 1"},
        {"version 127", join(one_slot, {0xFF}), "unsupported Solana message version: 127"},
        {"v0 prefix only", join(one_slot, {0x80}), "message is truncated (header)"},
        {"header too short", join(one_slot, {0x01, 0x00}), "shortvec byte out of range"},
        {"keys truncated", join(one_slot, {0x01, 0x00, 0x00, 0x02, 0x01, 0x02}), "message is truncated (account keys)"},
        {"wallet after the required signers",
         join(two_slots, msg_with({0x02, 0x00, 0x00, 0x03}, {key_of_byte(1), key_of_byte(3), pk})),
         "signer pubkey not found among required signer accounts in tx message"},
        {"wallet absent", join(one_slot, msg_with({0x01, 0x00, 0x00, 0x01}, {key_of_byte(1)})),
         "signer pubkey not found among required signer accounts in tx message"},
        {"slot index past the slots", join(one_slot, msg_with({0x02, 0x00, 0x00, 0x02}, {key_of_byte(1), pk})),
         "signer signature index (1) out of range for signature vector length (1)"},
        {"wallet twice among the required signers",
         join(two_slots, msg_with({0x02, 0x00, 0x00, 0x03}, {pk, pk, key_of_byte(3)})),
         "signer pubkey listed more than once among required signer accounts in tx message"},
        {"wallet twice, the second time after another signer",
         join(two_slots, msg_with({0x03, 0x00, 0x00, 0x03}, {key_of_byte(1), pk, pk})),
         "signer pubkey listed more than once among required signer accounts in tx message"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buf = c.bytes;
        auto r = patch_sign_transaction_in_place(buf, wallet);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
        // No failure may leave a partly changed transaction behind, whichever step it comes from.
        EXPECT_EQ(buf, c.bytes) << c.name;
        auto via_b64 = sign_unsigned_tx_b64_fast(base64_encode(c.bytes), wallet);
        ASSERT_FALSE(via_b64.ok()) << c.name;
        // The text is valid base64 in these cases, so the error has to be of the deserialize kind
        // and repeat the byte-level message behind its prefix.
        EXPECT_EQ(via_b64.error().kind(), TxSubmitError::Kind::DeserializeUnsignedTx) << c.name;
        EXPECT_EQ(via_b64.error().text(), "deserialize unsigned tx: " + c.error) << c.name;
    }
}

TEST(FastSign, RejectsTextThatIsNotStrictBase64) {
    auto wallet = keypair_from_byte(2);
    // Strict base64 needs padding to a multiple of four characters, so a lone AQ is refused. The
    // separate kind lets callers tell bad text from a bad transaction.
    auto r = sign_unsigned_tx_b64_fast("AQ", wallet);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), TxSubmitError::Kind::DecodeUnsignedTxB64);
    EXPECT_EQ(r.error().text(), "decode unsigned tx b64: Invalid input length");
}

TEST(Shortvec, ReadsLenientCompactLengths) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::size_t offset;
        std::uint64_t value;
        std::size_t len;
    };
    // The returned byte count starts at the given offset: the third case skips 0x09 and reports 2,
    // not 3. Five bytes of seven bits give the largest accepted value, 2^35 - 1. ByteReader
    // refuses the zero group that passes here.
    const Case ok_cases[] = {
        {{0x00}, 0, 0, 1},
        {{0x80, 0x01}, 0, 128, 2},
        {{0x09, 0x80, 0x00}, 1, 0, 2},  // a non-minimal zero group is accepted here
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0, (std::uint64_t(1) << 35) - 1, 5},
    };
    for (const auto& c : ok_cases) {
        auto r = decode_shortvec_len(c.bytes, c.offset);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->value, c.value);
        EXPECT_EQ(r->bytes, c.len);
    }
    // An offset equal to the size is reported as an error and not read.
    EXPECT_EQ(decode_shortvec_len(std::vector<std::uint8_t>{0x01}, 1).error(), "shortvec byte out of range");
    EXPECT_EQ(decode_shortvec_len(std::vector<std::uint8_t>{0x81, 0x81}, 0).error(), "shortvec byte out of range");
    // The fifth byte still asks for another, so the length is refused even though the sixth would
    // have ended it.
    EXPECT_EQ(decode_shortvec_len(std::vector<std::uint8_t>{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0).error(),
              "shortvec length overflow");
}

}  // namespace
}  // namespace quindarex_sdk::tx
