#pragma once

#include "sdk/tx/fixed_bytes.hpp"

namespace quindarex_sdk::tx {

struct AddressTag;
// A 32-byte account address: an Ed25519 public key or a program-derived address.
using Address = FixedBytes<32, AddressTag>;

}  // namespace quindarex_sdk::tx
