/*
 * Builds the instructions of a transfer as plain values: a program, its accounts with signer and
 * writable flags, and the data bytes. The programs read accounts by position and numbers as
 * little-endian, so the order of both is part of the format.
 */
#include "commands/transfer/instructions.hpp"

#include "commands/transfer/ata.hpp"
#include "commands/transfer/program_ids.hpp"

namespace quindarex::transfer {

namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    // Lowest byte first: 1000 over 8 bytes gives E8 03 and then six zero bytes.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Instruction system_transfer_instruction(const Address& from, const Address& to, std::uint64_t lamports) {
    Instruction ix{system_program_id(), {{from, true, true}, {to, false, true}}, {}};
    put_le(ix.data, 2, 4);
    put_le(ix.data, lamports, 8);
    return ix;
}

// The idempotent form also succeeds when the account already exists, so it can precede a token
// transfer without a lookup.
Result<Instruction> create_ata_instruction(const Address& payer, const Address& wallet, const Address& mint) {
    QX_TRY(Address ata, get_ata(wallet, mint));
    return Instruction{associated_token_program_id(),
                       {{payer, true, true},
                        {ata, false, true},
                        {wallet, false, false},
                        {mint, false, false},
                        {system_program_id(), false, false},
                        {token_program_id(), false, false}},
                       {1}};
}

Instruction transfer_checked_instruction(const Address& source, const Address& mint, const Address& destination,
                                         const Address& owner, std::uint64_t amount, std::uint8_t decimals) {
    // The braces around 12 make a vector holding that one byte, not twelve zero bytes; with the
    // amount and decimals the data comes to 10 bytes.
    Instruction ix{token_program_id(),
                   {{source, false, true}, {mint, false, false}, {destination, false, true}, {owner, true, false}},
                   {12}};
    put_le(ix.data, amount, 8);
    ix.data.push_back(decimals);
    return ix;
}

}  // namespace quindarex::transfer
