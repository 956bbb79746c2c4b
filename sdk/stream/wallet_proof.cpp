/*
 * Builds a message from the wallet's public key and the time in whole seconds, signs exactly those
 * bytes and returns key, message and signature together.
 */
#include "sdk/stream/wallet_proof.hpp"

#include "core/encoding/base58.hpp"

namespace quindarex_sdk::stream {

WalletProof prove_ownership_at(const quindarex::Keypair& keypair, std::chrono::system_clock::time_point now) {
    // The cast drops the fraction, so two proofs made within one second carry the same message.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    if (secs < 0) secs = 0;
    WalletProof p;
    p.wallet_pubkey = keypair.pubkey_b58();
    p.message = "quindarex-register:" + p.wallet_pubkey + ":" + std::to_string(secs);
    auto sig = keypair.sign(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(p.message.data()), p.message.size()));
    p.signature = quindarex::base58_encode(sig);
    return p;
}

WalletProof prove_ownership(const quindarex::Keypair& keypair) {
    return prove_ownership_at(keypair, std::chrono::system_clock::now());
}

}  // namespace quindarex_sdk::stream
