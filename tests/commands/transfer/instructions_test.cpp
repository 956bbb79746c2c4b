/*
 * Checks the pure building blocks of a transfer, with no network: curve membership, derived token
 * accounts, instruction contents and the compiled legacy message. The tests follow the order of
 * construction, since derived addresses feed the instructions, and these feed the compiler, whose
 * result is wrapped as an unsigned transaction. Fixed vectors and literal bytes pin the wire
 * format, so a change in account order, flags or integer layout shows up as a mismatch.
 */
#include "commands/transfer/instructions.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "commands/transfer/ata.hpp"
#include "commands/transfer/curve25519.hpp"
#include "commands/transfer/legacy_compile.hpp"
#include "commands/transfer/program_ids.hpp"
#include "core/encoding/base64.hpp"
#include "core/secret/keypair.hpp"

namespace quindarex::transfer {
namespace {

// A bad literal is reported as a non-fatal failure and yields a default address, so the test runs
// on and may fail again further down.
Address addr(const char* b58) {
    auto a = Address::from_base58(b58);
    EXPECT_TRUE(a.ok()) << b58;
    return a.ok() ? a.value() : Address{};
}

Address filled(std::uint8_t b) {
    Address a;
    a.bytes.fill(b);
    return a;
}

TEST(ProgramIds, AreThePublishedConstants) {
    // Base58 writes a leading zero byte as one '1', so 32 of them stand for 32 zero bytes.
    EXPECT_EQ(system_program_id().to_base58(), std::string(32, '1'));
    EXPECT_EQ(token_program_id().to_base58(), "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA");
    EXPECT_EQ(associated_token_program_id().to_base58(), "ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL");
}

TEST(Curve, DecompressionDecidesWithoutSubgroupChecks) {
    // The base point and every public key lie on the curve.
    std::uint8_t base[32];
    // The encoding is the little-endian y coordinate, 4/5 modulo the field prime, with the sign
    // bit of x clear.
    base[0] = 0x58;
    for (int i = 1; i < 32; ++i) base[i] = 0x66;
    EXPECT_TRUE(is_on_curve(base));
    for (std::uint8_t s = 0; s < 20; ++s) {
        std::uint8_t seed[32] = {s};
        EXPECT_TRUE(is_on_curve(Keypair::from_seed(seed).pubkey().data()));
    }
    // Small-order points decompress too (a library validity check rejects them): the identity (y = 1),
    // y = -1 and y = 0 (order 4).
    std::uint8_t identity[32] = {1};
    EXPECT_TRUE(is_on_curve(identity));
    // The library check and is_on_curve() disagree here on purpose. A program-derived address must
    // not decompress to any curve point, small-order ones included, so using the stricter check in
    // the derivation could accept an address that the chain rejects.
    EXPECT_EQ(crypto_core_ed25519_is_valid_point(identity), 0);
    std::uint8_t minus_one[32];
    // The field prime is 2^255 - 19, whose lowest byte is 0xED, so y = -1 is the same number with
    // 0xEC at the bottom and 0x7F at the top.
    minus_one[0] = 0xEC;
    for (int i = 1; i < 31; ++i) minus_one[i] = 0xFF;
    minus_one[31] = 0x7F;
    EXPECT_TRUE(is_on_curve(minus_one));
    std::uint8_t zero[32] = {};
    EXPECT_TRUE(is_on_curve(zero));
    // y = 2 gives x^2 = 3 / (4d + 1), which is not a square.
    std::uint8_t two[32] = {2};
    EXPECT_FALSE(is_on_curve(two));
    // About half of all digests are off the curve.
    int off = 0;
    for (int i = 0; i < 200; ++i) {
        std::uint8_t h[32];
        // The inputs differ only in their first byte, so the 200 digests, and with them the count,
        // are the same on each run.
        std::uint8_t in[4] = {static_cast<std::uint8_t>(i), 1, 2, 3};
        crypto_hash_sha256(h, in, sizeof in);
        off += !is_on_curve(h);
    }
    // The expected count is near 100. The wide bounds only catch a check that leans heavily
    // towards one answer.
    EXPECT_GT(off, 60);
    EXPECT_LT(off, 140);
}

TEST(GetAta, MatchesReferenceLibraryVectors) {
    // Computed with the public reference libraries @solana/web3.js 1.x and @solana/spl-token
    // (getAssociatedTokenAddressSync), for the classic Token program.
    struct Vector {
        const char* wallet;
        const char* mint;
        const char* ata;
    };
    const Vector vectors[] = {
        {"Hc3k5PY5zYQoz4KAnfSU3D8efXLXJifVTHCj8uQPzyuy", "Gr4CHQ36Ys9Exptq9qLoPvYSbiZ8aVe9vbLNRXk4vY9t",
         "7ZtQuw1u7FaNZkwdszxhpx7QrcoAf6E8azskknQesdeU"},
        {"9F5PwwXTDDgcRMEofFYhTuxvXPTZKs3AL88X4nZKV6er", "99eHP8oWfvGoTz7sFsFZtqXtMkep7vkZpC2g8M6K8QqA",
         "83v9ePMjSDefCs8NGEJm89LQGcTv3T3UtdscXj6fCHoa"},
        {"7ZzEXexvGkL7H6Jj44M2AKJgN3em7KvYoy4vwQrUDP6S", "5pxWMjtcn6f3HQNK5aw1XKtX2AqEx72pCiTLADLoA33C",
         "4e2ZLJucYmAT6TnqYjLiJhZHnL1HnFJ9NTRqeoEifsaq"},
        {"5txYEQErF6d75htFHLPBjAapzmZLu4f39eB8m7eUrTCU", "CGMrM7gftW7NnRdFeVYQRgm3uVcLzrn6hfKPSyhcnG2A",
         "7Sg2ndbqttFzUUkLoKyhGN8F9Xi8ddnWfywET9TxSAdp"},
        {"8u8LCMQvMKrFxHbn326Ltcqv72HDPEC5FPMgPC3mXvxV", "Hy6psfgdEAs9KVVxgG1i9WXhpzQ1BjGus4AZXzdJwwSE",
         "61hSUss8gebD49fVscLvmEXnV8MiJAGVjdvc8Tp2QNQx"},
    };
    for (const auto& v : vectors) {
        auto ata = get_ata(addr(v.wallet), addr(v.mint));
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(ata.ok());
        EXPECT_EQ(ata->to_base58(), v.ata) << v.wallet;
    }
}

TEST(Instructions, CarryTheirAccountsAndData) {
    const Address from = filled(1), to = filled(2), mint = filled(3), payer = filled(4);
    auto sol = system_transfer_instruction(from, to, 1);
    EXPECT_EQ(sol.program_id, system_program_id());
    EXPECT_EQ(sol.accounts, (std::vector<AccountMeta>{{from, true, true}, {to, false, true}}));
    // A four-byte little-endian 2 selects the transfer, followed by the lamports as eight
    // little-endian bytes, here 1.
    EXPECT_EQ(sol.data, (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));

    // The owner signs but is not writable, since only the two token accounts change. The amount
    // 1,000,000 is 0x0F4240, so its bytes run 40 42 0F and then five zeros, between the leading
    // 0x0C and the decimals 6.
    auto tc = transfer_checked_instruction(from, mint, to, payer, 1'000'000, 6);
    EXPECT_EQ(tc.program_id, token_program_id());
    EXPECT_EQ(tc.accounts, (std::vector<AccountMeta>{
                               {from, false, true}, {mint, false, false}, {to, false, true}, {payer, true, false}}));
    EXPECT_EQ(tc.data, (std::vector<std::uint8_t>{0x0c, 0x40, 0x42, 0x0f, 0, 0, 0, 0, 0, 0x06}));

    // The arguments are payer, wallet, mint. The token account itself is not passed in: it is
    // derived and placed second in the account list.
    auto create = create_ata_instruction(payer, to, mint);
    ASSERT_TRUE(create.ok());
    const Address ata = get_ata(to, mint).value();
    EXPECT_EQ(create->program_id, associated_token_program_id());
    EXPECT_EQ(create->accounts, (std::vector<AccountMeta>{{payer, true, true},
                                                          {ata, false, true},
                                                          {to, false, false},
                                                          {mint, false, false},
                                                          {system_program_id(), false, false},
                                                          {token_program_id(), false, false}}));
    EXPECT_EQ(create->data, std::vector<std::uint8_t>{1});
    // Only the wallet and the mint enter the derivation.
    EXPECT_EQ(create_ata_instruction(filled(9), to, mint)->accounts[1].pubkey, ata);
}

TEST(LegacyCompile, MatchesAReferenceLibraryForASolTransfer) {
    // Compiled by @solana/web3.js 1.x (TransactionMessage.compileToLegacyMessage) for the keypair of
    // seed[i] = (1 + 7 i) mod 256 sending 1234567 lamports.
    std::uint8_t seed[32];
    // Gives 1, 8, 15 and so on up to 218 at i = 31.
    for (int i = 0; i < 32; ++i) seed[i] = static_cast<std::uint8_t>(1 + 7 * i);
    const Address from = Address::from(Keypair::from_seed(seed).pubkey());
    const Address to = addr("8u8LCMQvMKrFxHbn326Ltcqv72HDPEC5FPMgPC3mXvxV");
    const auto blockhash = quindarex_sdk::tx::Hash::from_base58("GzHT99AEYAusoZNg87VTf8qCZBcBhfcerRJojD8cFSDz").value();
    // The sender is also the fee payer, so the two roles collapse into one key and the message has
    // three keys: sender, recipient and system program. The amount 1234567 is 0x12D687 and is
    // stored as 87 D6 12 followed by five zeros.
    const Instruction ixs[] = {system_transfer_instruction(from, to, 1234567)};
    auto msg = compile_legacy_message(from, ixs, blockhash);
    ASSERT_TRUE(msg.ok()) << msg.error();
    EXPECT_EQ(
        quindarex::base64_encode(msg->serialize().value()),
        "AQABA+QDCZjP1a0XI8Fp+VaqC564YZtZkr1hLCr0KOvHn43wdVxMuSVsp83ErP3Gz+7ahJAX5bn5UU6ZGRvWfgsNQnYAAAAAAAAAAAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAAAAAAO2MAsic1pNssiT2h5/X/VUVovYc/RYSFualA6FIAZ41AQICAAEMAgAAAIfWEgAAAAAA");
    EXPECT_EQ(msg->body.header.num_required_signatures, 1);
    EXPECT_EQ(msg->body.header.num_readonly_signed_accounts, 0);
    EXPECT_EQ(msg->body.header.num_readonly_unsigned_accounts, 1);
}

TEST(LegacyCompile, OrdersGroupsAndKeysAndMergesRoles) {
    // The payer's bytes are larger than those of wallet and mint, so a plain sort of all keys
    // would not put it first; the test shows that the payer leads regardless.
    const Address payer = filled(0x50), wallet = filled(0x10), mint = filled(0x20);
    const Address source = get_ata(payer, mint).value();
    const Address dest = get_ata(wallet, mint).value();
    // The payer is a writable signer in the first instruction and a read-only signer in the
    // second, and must end up once with the stronger role. The token program is an account of the
    // first and the program of the second, and must also appear once.
    const Instruction ixs[] = {create_ata_instruction(payer, wallet, mint).value(),
                               transfer_checked_instruction(source, mint, dest, payer, 5, 6)};
    auto msg = compile_legacy_message(payer, ixs, quindarex_sdk::tx::Hash{});
    ASSERT_TRUE(msg.ok());
    const auto& keys = msg->body.account_keys;
    // payer | writable non-signers (sorted) | read-only non-signers (sorted)
    std::vector<Address> writable = {source, dest};
    std::sort(writable.begin(), writable.end());
    std::vector<Address> readonly = {wallet, mint, system_program_id(), token_program_id(),
                                     associated_token_program_id()};
    std::sort(readonly.begin(), readonly.end());
    std::vector<Address> expected = {payer};
    expected.insert(expected.end(), writable.begin(), writable.end());
    expected.insert(expected.end(), readonly.begin(), readonly.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(msg->body.header.num_required_signatures, 1);
    EXPECT_EQ(msg->body.header.num_readonly_signed_accounts, 0);
    EXPECT_EQ(msg->body.header.num_readonly_unsigned_accounts, 5);
    // A key that is absent gives keys.size(), which matches no valid index, so the comparison
    // fails.
    auto index = [&](const Address& a) { return std::find(keys.begin(), keys.end(), a) - keys.begin(); };
    const auto& c0 = msg->body.instructions.at(0);
    EXPECT_EQ(c0.program_id_index, index(associated_token_program_id()));
    EXPECT_EQ(c0.accounts,
              (std::vector<std::uint8_t>{
                  0, static_cast<std::uint8_t>(index(dest)), static_cast<std::uint8_t>(index(wallet)),
                  static_cast<std::uint8_t>(index(mint)), static_cast<std::uint8_t>(index(system_program_id())),
                  static_cast<std::uint8_t>(index(token_program_id()))}));
    EXPECT_EQ(msg->body.instructions.at(1).data, (std::vector<std::uint8_t>{12, 5, 0, 0, 0, 0, 0, 0, 0, 6}));

    // The message is moved from here, so keys and c0, which refer into it, must not be used after
    // this line.
    auto tx = unsigned_transaction(std::move(msg).value());
    EXPECT_EQ(tx.signatures.size(), 1u);
    auto wire = tx.serialize().value();
    // The wire form starts with the signature count, which fits in one byte, then the 64 bytes of
    // the empty slot at offsets 1 to 64. The message follows.
    EXPECT_EQ(wire[0], 1);
    EXPECT_TRUE(std::all_of(wire.begin() + 1, wire.begin() + 65, [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace quindarex::transfer
