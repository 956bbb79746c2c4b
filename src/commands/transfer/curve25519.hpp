#pragma once

#include <cstdint>

namespace quindarex::transfer {

// Whether 32 bytes decompress to a point of the Ed25519 curve: with the sign bit cleared, y must give
// x^2 = (y^2 - 1) / (d*y^2 + 1) a square in GF(2^255 - 19). No subgroup or small-order test, unlike a
// library's "valid point" check: program-derived addresses are defined by plain decompression.
bool is_on_curve(const std::uint8_t bytes[32]);

}  // namespace quindarex::transfer
