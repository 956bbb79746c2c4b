#pragma once

#include <chrono>
#include <string>

#include "core/secret/keypair.hpp"

namespace quindarex_sdk::stream {

// Proof that this machine holds a wallet's key, for the maker's wallet registration; made fresh per request.
struct WalletProof {
    std::string wallet_pubkey;
    std::string signature;  // base58 Ed25519 signature of `message`
    std::string message;    // "quindarex-register:{wallet_pubkey}:{unix seconds}"
    bool operator==(const WalletProof&) const = default;
};

WalletProof prove_ownership(const quindarex::Keypair& keypair);
// The same at a given wall-clock time; a time before 1970 counts as 0.
WalletProof prove_ownership_at(const quindarex::Keypair& keypair, std::chrono::system_clock::time_point now);

}  // namespace quindarex_sdk::stream
