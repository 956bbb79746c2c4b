/*
 * Zeroes secret memory through libsodium, which stays out of the header.
 */
#include "core/secret/secret_bytes.hpp"

#include <sodium.h>

namespace quindarex {

void wipe(void* p, std::size_t n) { sodium_memzero(p, n); }

}  // namespace quindarex
