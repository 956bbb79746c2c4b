#pragma once

#include "sdk/tx/fixed_bytes.hpp"

namespace quindarex_sdk::tx {

struct HashTag;
// A 32-byte SHA-256 value, such as a message's recent blockhash.
using Hash = FixedBytes<32, HashTag>;

}  // namespace quindarex_sdk::tx
