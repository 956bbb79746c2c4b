/*
 * Hands out the program addresses as references to function-local statics, built on first use and
 * valid until the program ends.
 */
#include "commands/transfer/program_ids.hpp"

namespace quindarex::transfer {

namespace {

// Takes the value without a check, so pass it only constants known to parse.
Address parse(const char* b58) { return Address::from_base58(b58).value(); }

}  // namespace

const Address& system_program_id() {
    static const Address id{};
    return id;
}

const Address& token_program_id() {
    static const Address id = parse("TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA");
    return id;
}

const Address& associated_token_program_id() {
    static const Address id = parse("ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL");
    return id;
}

}  // namespace quindarex::transfer
