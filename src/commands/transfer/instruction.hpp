#pragma once

#include <cstdint>
#include <vector>

#include "sdk/tx/address.hpp"

namespace quindarex::transfer {

using quindarex_sdk::tx::Address;

struct AccountMeta {
    Address pubkey;
    bool is_signer = false;
    bool is_writable = false;
    friend bool operator==(const AccountMeta&, const AccountMeta&) = default;
};

// One program call before compilation: the program, its accounts with their roles, and its data.
struct Instruction {
    Address program_id;
    std::vector<AccountMeta> accounts;
    std::vector<std::uint8_t> data;
    friend bool operator==(const Instruction&, const Instruction&) = default;
};

}  // namespace quindarex::transfer
