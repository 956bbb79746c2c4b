#pragma once

// The strict base64 readers under test: the one module where the tree has it, else the transactions' and the
// keystores' own readers it replaces (drop the second branch once the module is everywhere).
#if __has_include("core/encoding/base64.hpp")
#include "core/encoding/base64.hpp"

namespace quindarex::fuzz {
using quindarex::base64_decode;
using quindarex::base64_encode;
inline auto keystore_base64_decode(std::string_view text) { return quindarex::base64_decode_secret(text); }
}  // namespace quindarex::fuzz
#else
#include "commands/wallet/base64.hpp"
#include "sdk/tx/base64.hpp"

namespace quindarex::fuzz {
using quindarex_sdk::tx::base64_decode;
using quindarex_sdk::tx::base64_encode;
inline auto keystore_base64_decode(std::string_view text) { return quindarex::wallet::base64_decode(text); }
}  // namespace quindarex::fuzz
#endif
