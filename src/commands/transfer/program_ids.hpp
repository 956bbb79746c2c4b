#pragma once

#include "sdk/tx/address.hpp"

namespace quindarex::transfer {

using quindarex_sdk::tx::Address;

// All 32 bytes zero.
const Address& system_program_id();
// The classic SPL Token program, TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA.
const Address& token_program_id();
// ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL
const Address& associated_token_program_id();

}  // namespace quindarex::transfer
