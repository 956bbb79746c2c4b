/*
 * Copies an opening message into a fresh position record. Members not assigned here keep their
 * defaults, so profit figures start at zero and the history starts empty.
 */
#include "sdk/stream/position_handle.hpp"

#include "stream_protocol/market_type.hpp"

namespace quindarex_sdk::stream {

PositionHandle handle_from_message(const quindarex::stream_protocol::server::PositionOpened& m) {
    PositionHandle h;
    h.position_id = m.position_id;
    h.token_account = m.token_account;
    h.wallet_pubkey = m.wallet_pubkey;
    h.mint = m.mint;
    h.token_program = m.token_program;
    h.tokens = m.tokens;
    h.entry_quote_units = m.entry_quote_units;
    h.token_name = m.token_name;
    h.token_symbol = m.token_symbol;
    h.token_decimals = m.token_decimals;
    // Without a market context market_type stays absent rather than becoming an empty string.
    if (m.market_context) {
        std::string name(quindarex::stream_protocol::display_name(m.market_context->market_type));
        for (char& c : name) {
            // Lowers ASCII letters by hand, so the result does not depend on the locale.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        h.market_type = std::move(name);
    }
    h.token_price_quote = m.token_price_quote;
    h.market_cap_quote = m.market_cap_quote;
    h.pool_liquidity_quote = m.pool_liquidity_quote;
    h.opened_at_ms = m.opened_at_ms;
    return h;
}

}  // namespace quindarex_sdk::stream
