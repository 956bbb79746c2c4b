/*
 * Reads and writes an instruction in wire order: one byte for the program index, then the accounts
 * and the data, each behind a compact-u16 length. The indexes are not compared with an account
 * list here.
 */
#include "sdk/tx/compiled_instruction.hpp"

namespace quindarex_sdk::tx {

namespace {

quindarex::Result<std::vector<std::uint8_t>> read_byte_vec(ByteReader& r, std::string_view what) {
    QX_TRY(std::uint16_t n, r.compact_u16(what));
    QX_TRY(auto span, r.take(n, what));
    return std::vector<std::uint8_t>(span.begin(), span.end());
}

}  // namespace

// The first failed read returns its error, and the partly filled instruction is discarded.
quindarex::Result<CompiledInstruction> CompiledInstruction::decode(ByteReader& r) {
    CompiledInstruction ix;
    QX_TRY(ix.program_id_index, r.u8("instruction program index"));
    QX_TRY(ix.accounts, read_byte_vec(r, "instruction accounts"));
    QX_TRY(ix.data, read_byte_vec(r, "instruction data"));
    return ix;
}

quindarex::Result<void> CompiledInstruction::encode(ByteWriter& w) const {
    w.u8(program_id_index);
    QX_TRY_VOID(w.byte_vec(accounts, "instruction accounts"));
    QX_TRY_VOID(w.byte_vec(data, "instruction data"));
    return quindarex::ok();
}

}  // namespace quindarex_sdk::tx
