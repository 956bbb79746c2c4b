#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/encoding/base64.hpp"
#include "stream_protocol/server_message.hpp"

namespace quindarex::bench {

// The frame the stream sends to exit a position: a stop-loss at its first level, selling half of its tokens
// through `unsigned_tx`, which the wallet signs.
inline std::string exit_signal_frame(std::uint64_t position_id, const std::string& wallet, const std::string& mint,
                                     const std::string& token_account, const std::vector<std::uint8_t>& unsigned_tx) {
    stream_protocol::server::ExitSignalWithTx m;
    m.session_id = 918273;
    m.position_id = position_id;
    m.wallet_pubkey = wallet;
    m.mint = mint;
    m.token_account = token_account;
    m.token_program = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA";
    m.position_tokens = 1234567890123;
    m.profit_units = -15000000;
    m.reason = "stop_loss";
    m.triggered_at_ms = 1765843200000;
    m.unsigned_tx_b64 = base64_encode(unsigned_tx);
    m.sell_tokens = 617283945061;
    m.level_index = 1;
    return stream_protocol::encode_server_message(stream_protocol::ServerMessage(m));
}

}  // namespace quindarex::bench
