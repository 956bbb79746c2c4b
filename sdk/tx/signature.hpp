#pragma once

#include "sdk/tx/fixed_bytes.hpp"

namespace quindarex_sdk::tx {

struct SignatureTag;
// A 64-byte Ed25519 signature; base58 is its text form on the wire of every JSON-RPC endpoint.
using Signature = FixedBytes<64, SignatureTag>;

}  // namespace quindarex_sdk::tx
