/*
 * Turns the stream service's messages into the JSON texts of the interface's events. An opened
 * position and an exit signal pass through a record first, filled from the message and written by
 * a second call; the other payloads go from message to text in one step. The functions share no
 * state, so they can be called in any order. Where a handle's position id is passed in, that id is
 * written, while liquidity snapshots and trade ticks carry the id of the message itself. The exit
 * signal and PnL texts are assembled by hand, so their commas and member order rest on the
 * sequence of the statements.
 */
#include "commands/stream/stream_events.hpp"

#include "core/json/text_builder.hpp"
#include "core/json/write.hpp"
#include "sdk/stream/launch_platform.hpp"
#include "sdk/stream/quote_asset.hpp"
#include "stream_protocol/market_context.hpp"

namespace quindarex {

namespace server = quindarex::stream_protocol::server;
using quindarex::json::write_if_present;
using quindarex::json::Writer;

// Combines two sources: the handle gives the base record, and the message adds what the handle is
// not asked for. The launch platform comes from the handle's mint, not from the message.
PositionInfo position_info_from(const quindarex_sdk::stream::PositionHandle& handle,
                                const server::PositionOpened& msg) {
    PositionInfo info = handle;
    info.launch_platform = quindarex_sdk::stream::derive_launch_platform(handle.mint);
    info.watched = msg.watched;
    info.mirror_source = msg.mirror_source;
    // The quote asset is derived from the optional itself, so this call runs with no market
    // context too; only the JSON conversion below needs one to be there.
    info.quote_asset = quindarex_sdk::stream::derive_quote_asset(msg.market_context);
    if (msg.market_context) info.market_context = stream_protocol::market_context_to_json(*msg.market_context);
    return info;
}

// Pass a message that stays in place until the text is written, never a temporary:
// `write_exit_signal` reads the transaction, reason and mint through the views set here.
ExitSignalPayload exit_signal_payload(std::uint64_t handle_position_id, const server::ExitSignalWithTx& msg,
                                      std::optional<std::string> tx_signature) {
    ExitSignalPayload p;
    p.position_id = handle_position_id;
    p.unsigned_tx_b64 = msg.unsigned_tx_b64;
    p.reason = msg.reason;
    p.profit_units = msg.profit_units;
    // The signature and the quote asset are held as the payload's own strings, so these two do not
    // depend on the message's lifetime.
    p.tx_signature = std::move(tx_signature);
    p.quote_asset = quindarex_sdk::stream::derive_quote_asset(msg.market_context);
    p.mint = msg.mint;
    p.position_tokens = msg.position_tokens;
    p.sell_tokens = msg.sell_tokens;
    p.level_index = msg.level_index;
    p.watched = msg.watched;
    if (msg.mirror_source) p.mirror_source = *msg.mirror_source;
    return p;
}

// The members follow the record's order and are not sorted, unlike those of the map payloads
// further down. A new member belongs at its place in that order.
std::string write_position_opened(const PositionOpenedPayload& p) {
    Writer w;
    w.begin_object();
    w.key("position_id").uinteger(p.position_id);
    w.key("token_account").string(p.token_account);
    w.key("wallet_pubkey").string(p.wallet_pubkey);
    w.key("mint").string(p.mint);
    w.key("tokens").uinteger(p.tokens);
    w.key("entry_quote_units").uinteger(p.entry_quote_units);
    write_if_present(w, "token_name", p.token_name);
    write_if_present(w, "token_symbol", p.token_symbol);
    write_if_present(w, "token_decimals", p.token_decimals);
    write_if_present(w, "market_type", p.market_type);
    write_if_present(w, "launch_platform", p.launch_platform);
    write_if_present(w, "token_price_quote", p.token_price_quote);
    write_if_present(w, "market_cap_quote", p.market_cap_quote);
    write_if_present(w, "pool_liquidity_quote", p.pool_liquidity_quote);
    write_if_present(w, "opened_at_ms", p.opened_at_ms);
    if (p.watched) w.key("watched").boolean(true);
    write_if_present(w, "mirror_source", p.mirror_source);
    // Written even when the record has no quote asset, with SOL in its place, so a reader need not
    // handle a missing member.
    w.key("quote_asset").string(p.quote_asset.value_or("SOL"));
    w.end_object();
    return w.take();
}

// Each literal after the first begins with the comma that separates it from the member before.
// `position_id` therefore has to stay first and unconditional, and an optional member can drop out
// whole without leaving a stray comma: without `sell_tokens`, the text runs from
// `"position_tokens":900` straight to the next comma or the closing brace. The literals hold no
// quotes for the values, so text values rely on `append_escaped` for them.
std::string write_exit_signal(const ExitSignalPayload& p) {
    // Written out whole rather than through a Writer, as the sendTransaction body is: every exit writes one, the
    // members are fixed and their names need no escape, so each name goes in with its punctuation in one step.
    // The transaction is most of the text; the rest takes well under 512 bytes unless a text of the service's
    // is long, and then the string grows as usual.
    std::string out;
    out.reserve(p.unsigned_tx_b64.size() + 512);
    out += R"({"position_id":)";
    json::append_decimal(out, p.position_id);
    out += R"(,"unsigned_tx_b64":)";
    json::append_escaped(out, p.unsigned_tx_b64);
    out += R"(,"reason":)";
    json::append_escaped(out, p.reason);
    out += R"(,"profit_units":)";
    json::append_decimal(out, p.profit_units);
    // An absent optional leaves out the name as well as the value, where the PnL payload would
    // write null.
    if (p.tx_signature) {
        out += R"(,"tx_signature":)";
        json::append_escaped(out, *p.tx_signature);
    }
    out += R"(,"quote_asset":)";
    json::append_escaped(out, p.quote_asset);
    out += R"(,"mint":)";
    json::append_escaped(out, p.mint);
    out += R"(,"position_tokens":)";
    json::append_decimal(out, p.position_tokens);
    if (p.sell_tokens) {
        out += R"(,"sell_tokens":)";
        json::append_decimal(out, *p.sell_tokens);
    }
    if (p.level_index) {
        out += R"(,"level_index":)";
        json::append_decimal(out, *p.level_index);
    }
    if (p.watched) out += R"(,"watched":true)";
    if (p.mirror_source) {
        out += R"(,"mirror_source":)";
        json::append_escaped(out, *p.mirror_source);
    }
    out += '}';
    return out;
}

// The map payloads below write their keys in ascending byte order by hand.

std::string stream_status_payload(bool connected) { return connected ? "\"connected\"" : "\"reconnecting\""; }

// The two keys are already in ascending order, `code` before `message`; a key added between them
// has to keep it.
std::string stream_error_payload(const server::Error& msg) {
    Writer w;
    w.begin_object().key("code").string(msg.code).key("message").string(msg.message).end_object();
    return w.take();
}

std::string balance_update_payload(const server::BalanceUpdate& msg) {
    Writer w;
    w.begin_object();
    w.key("mint").string(msg.mint);
    w.key("tokens").uinteger(msg.tokens);
    w.key("wallet_pubkey").string(msg.wallet_pubkey);
    w.end_object();
    return w.take();
}

// The optional members sit at their sorted places, so the order holds whether or not they are
// written: `mirror_source` comes after `mint` because r follows n in the third letter.
std::string position_closed_payload(std::uint64_t handle_position_id, const server::PositionClosed& msg) {
    Writer w;
    w.begin_object();
    w.key("mint").string(msg.mint);
    write_if_present(w, "mirror_source", msg.mirror_source);
    w.key("position_id").uinteger(handle_position_id);
    w.key("reason").string(msg.reason);
    w.key("wallet_pubkey").string(msg.wallet_pubkey);
    // Last because `watched` sorts after `wallet_pubkey`: the first two letters agree, then t
    // follows l.
    if (msg.watched) w.key("watched").boolean(true);
    w.end_object();
    return w.take();
}

// The `error` text is the same for every failure, so only the position id and `reason` tell one
// failure from another.
std::string exit_signal_failed_payload(std::uint64_t handle_position_id, const std::string& reason) {
    Writer w;
    w.begin_object();
    w.key("error").string(kExitSignalFailedText);
    w.key("position_id").uinteger(handle_position_id);
    w.key("reason").string(reason);
    w.end_object();
    return w.take();
}

namespace {

// Keeps an unknown number apart from zero: an empty optional gives null, a stored 0 gives 0. The
// caller writes the member's name beforehand, so one of the two must follow it.
void number_or_null(json::TextBuilder& out, const std::optional<std::uint64_t>& v) {
    if (v) {
        out.decimal(*v);
    } else {
        out.text("null");
    }
}

}  // namespace

// The size of 256 can be checked: names and punctuation take 109 bytes, and six 64-bit numbers
// take at most 20 characters each, a minus included, which makes 229. A member added here needs
// that sum done again, and its place in the key order, as `proceeds_units` stands before
// `profit_units`.
std::string pnl_update_payload(std::uint64_t handle_position_id, const server::PnlUpdate& msg) {
    // The stream's most frequent event: its text is put together in place in one buffer that holds it whole,
    // the member names as they are (none needs an escape) and the numbers' digits written where they go.
    json::TextBuilder out(256);
    out.text("{\"market_cap_quote\":");
    number_or_null(out, msg.market_cap_quote);
    out.text(",\"position_id\":").decimal(handle_position_id);
    out.text(",\"proceeds_units\":").decimal(msg.proceeds_units);
    out.text(",\"profit_units\":").decimal(msg.profit_units);
    out.text(",\"server_time_ms\":").decimal(msg.server_time_ms);
    out.text(",\"token_price_quote\":");
    number_or_null(out, msg.token_price_quote);
    out.ch('}');
    return std::move(out).take();
}

std::string liquidity_snapshot_payload(const server::LiquiditySnapshot& msg) {
    Writer w;
    w.begin_object();
    w.key("bands").begin_array();
    // One object per band in the message's order, with its own keys sorted too. A message without
    // bands gives an empty array, not a missing member.
    for (const auto& b : msg.bands) {
        w.begin_object();
        w.key("coverage_pct").floating(b.coverage_pct);
        w.key("max_tokens").uinteger(b.max_tokens);
        w.key("slippage_bps").uinteger(b.slippage_bps);
        w.end_object();
    }
    w.end_array();
    w.key("liquidity_trend").string(msg.liquidity_trend);
    w.key("position_id").uinteger(msg.position_id);
    w.key("server_time_ms").uinteger(msg.server_time_ms);
    w.end_object();
    return w.take();
}

std::string trade_tick_payload(const server::TradeTick& msg) {
    Writer w;
    w.begin_object();
    // A tick without a maker or a signature keeps the member, so its eight names are there every
    // time; `mirror_source` in the closing payload is left out instead.
    w.key("maker").nullable(msg.maker);
    w.key("position_id").uinteger(msg.position_id);
    w.key("price_quote").uinteger(msg.price_quote);
    w.key("quote_amount").uinteger(msg.quote_amount);
    w.key("side").string(msg.side);
    w.key("time_ms").uinteger(msg.time_ms);
    w.key("token_amount").uinteger(msg.token_amount);
    w.key("tx_signature").nullable(msg.tx_signature);
    w.end_object();
    return w.take();
}

}  // namespace quindarex
