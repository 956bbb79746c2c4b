/*
 * Defines the messages of the stream service as plain structs, gathers them in the ServerMessage
 * variant and describes the wire form of each in a WireRecord specialisation. A record's `tag` is
 * the value of the leading "type" member, and its `fields` tuple pairs wire names with struct
 * members. The direct decoder builds its tables by variant index, finds the matching tag, emplaces
 * that alternative and reads the remaining members into it. A new message therefore needs a
 * struct, a place in the variant and a specialisation with a tag, or those tables do not compile.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "stream_protocol/limits.hpp"
#include "stream_protocol/market_context.hpp"
#include "stream_protocol/slippage_band.hpp"
#include "stream_protocol/wire_fields.hpp"

// What the stream service sends; members in declared order (the written order and the array form's order).
namespace quindarex::stream_protocol {

namespace server {

struct HelloOk {
    std::uint64_t session_id = 0;
    std::uint64_t server_time_ms = 0;
    LimitsMsg limits;
    // Compares member by member, `limits` included, so LimitsMsg needs an equality of its own or
    // this operator is deleted.
    bool operator==(const HelloOk&) const = default;
};

struct Pong {
    std::uint64_t server_time_ms = 0;
    bool operator==(const Pong&) const = default;
};

struct Error {
    std::string code;
    std::string message;
    bool operator==(const Error&) const = default;
};

struct PnlUpdate {
    std::uint64_t position_id = 0;
    // Signed, so a loss fits as a negative number; `proceeds_units` is unsigned and has no room
    // for one.
    std::int64_t profit_units = 0;
    std::uint64_t proceeds_units = 0;
    std::uint64_t server_time_ms = 0;
    // No value differs from 0: an unset price is left out of the text, while a price of 0 is
    // written.
    std::optional<std::uint64_t> token_price_quote;
    std::optional<std::uint64_t> market_cap_quote;
    // A frame may leave this off, so false has to stay the default and mean the same as absent.
    bool watched = false;
    bool operator==(const PnlUpdate&) const = default;
};

struct LiquiditySnapshot {
    std::uint64_t position_id = 0;
    // Each band holds a double, `coverage_pct`, and the direct reading takes no floating-point
    // member, so a snapshot with bands is left to the general reading.
    std::vector<SlippageBandMsg> bands;
    std::string liquidity_trend;
    std::uint64_t server_time_ms = 0;
    bool watched = false;
    bool operator==(const LiquiditySnapshot&) const = default;
};

struct TradeTick {
    std::uint64_t position_id = 0;
    std::uint64_t time_ms = 0;
    // Plain text with no check here, so code that branches on it must also cope with a value it
    // does not know.
    std::string side;
    std::uint64_t token_amount = 0;
    std::uint64_t quote_amount = 0;
    std::uint64_t price_quote = 0;
    std::optional<std::string> maker;
    std::optional<std::string> tx_signature;
    bool watched = false;
    bool operator==(const TradeTick&) const = default;
};

// Identifies its subject by wallet and mint: it has no `position_id` and no `watched`, so generic
// code over the variant cannot count on either member being there.
struct BalanceUpdate {
    std::string wallet_pubkey;
    std::string mint;
    std::optional<std::string> token_account;
    std::optional<std::string> token_program;
    std::uint64_t tokens = 0;
    std::uint64_t slot = 0;
    bool operator==(const BalanceUpdate&) const = default;
};

struct PositionOpened {
    std::uint64_t position_id = 0;
    std::string wallet_pubkey;
    std::string mint;
    // Required here, though BalanceUpdate, PositionClosed and ExitSignalWithTx have it as an
    // optional; code shared between them has to handle both types.
    std::string token_account;
    std::optional<std::string> token_program;
    std::uint64_t tokens = 0;
    std::uint64_t entry_quote_units = 0;
    std::optional<MarketContextMsg> market_context;
    std::optional<std::string> token_name;
    std::optional<std::string> token_symbol;
    // Holds 0 to 255. No value means that the decimals were not given, which must not be taken for
    // 0, a valid number of decimals.
    std::optional<std::uint8_t> token_decimals;
    std::optional<std::uint64_t> token_price_quote;
    std::optional<std::uint64_t> market_cap_quote;
    std::optional<std::uint64_t> pool_liquidity_quote;
    std::optional<std::uint64_t> opened_at_ms;
    std::uint64_t slot = 0;
    bool watched = false;
    std::optional<std::string> mirror_source;
    bool operator==(const PositionOpened&) const = default;
};

struct PositionClosed {
    std::uint64_t position_id = 0;
    std::string wallet_pubkey;
    std::string mint;
    std::optional<std::string> token_account;
    std::string reason;
    std::optional<std::string> mirror_source;
    std::uint64_t slot = 0;
    bool watched = false;
    bool operator==(const PositionClosed&) const = default;
};

struct ExitSignalWithTx {
    std::uint64_t session_id = 0;
    std::uint64_t position_id = 0;
    std::string wallet_pubkey;
    std::string mint;
    std::optional<std::string> token_account;
    std::optional<std::string> token_program;
    // Kept apart from `sell_tokens`, which may have no value; nothing in this struct fills one
    // from the other, so the reader has to decide what an unset `sell_tokens` means.
    std::uint64_t position_tokens = 0;
    std::int64_t profit_units = 0;
    std::string reason;
    std::uint64_t triggered_at_ms = 0;
    std::optional<MarketContextMsg> market_context;
    // Stays as the text that arrived: reading the message does not decode it, so a bad encoding
    // only shows when the text is used.
    std::string unsigned_tx_b64;
    std::optional<std::uint64_t> sell_tokens;
    // Optional so that index 0 stays apart from no index: 0 is written as "level_index":0, and an
    // unset one is left out.
    std::optional<std::uint32_t> level_index;
    std::optional<std::string> mirror_source;
    bool watched = false;
    bool operator==(const ExitSignalWithTx&) const = default;
};

}  // namespace server

// The ten server messages in declared order (the order of the tag list in failure texts).
using ServerMessage = std::variant<server::HelloOk, server::Pong, server::Error, server::PnlUpdate,
                                   server::LiquiditySnapshot, server::TradeTick, server::BalanceUpdate,
                                   server::PositionOpened, server::PositionClosed, server::ExitSignalWithTx>;

// The text of one frame as a message, or the reader's failure text (which the stream client puts after
// "json error: "); keeps no state.
Result<ServerMessage> decode_server_message(std::string_view text);

// The two readings decode_server_message() makes. The direct one reads the plain form the service writes
// (an object led by its tag, members the variant knows, each once, strings without escapes or multi-byte
// characters, integers, no floating-point member) straight into `out` without building a tree, and answers
// false for any other text, `out` then left in some state; where it answers true, the general one (the
// tree reader, which judges every text and words every failure) reads the same message.
bool decode_server_message_direct(std::string_view text, ServerMessage& out);
// Takes only the text, so whatever a refused direct reading left in its `out` cannot reach this
// result.
Result<ServerMessage> decode_server_message_general(std::string_view text);

// Compact, declared order, optional members not given and a false `watched` left out.
std::string encode_server_message(const ServerMessage& msg);

// "HelloOk", "Pong", ... as failure texts name the variant.
std::string_view variant_name(const ServerMessage& msg);

// All three members are neither optional nor Write::IfTrue, so required() holds for each and a
// hello_ok frame lacking one of them is not a valid message.
template <>
struct WireRecord<server::HelloOk> {
    using R = server::HelloOk;
    // The direct decoder compares the whole tag, case included, and stops at the first match, so
    // no two variants may share one; the later of them would never be reached.
    static constexpr std::string_view tag = "hello_ok";
    // variant_name() returns what follows the last colon, so the text must end in the bare variant
    // name.
    static constexpr std::string_view expecting = "struct variant ServerMessage::HelloOk";
    static constexpr auto fields =
        std::make_tuple(member("session_id", &R::session_id), member("server_time_ms", &R::server_time_ms),
                        member("limits", &R::limits));
};

template <>
struct WireRecord<server::Pong> {
    using R = server::Pong;
    static constexpr std::string_view tag = "pong";
    static constexpr std::string_view expecting = "struct variant ServerMessage::Pong";
    static constexpr auto fields = std::make_tuple(member("server_time_ms", &R::server_time_ms));
};

template <>
struct WireRecord<server::Error> {
    using R = server::Error;
    static constexpr std::string_view tag = "error";
    static constexpr std::string_view expecting = "struct variant ServerMessage::Error";
    // Both members are required, so an error without a message text has to send "message" as an
    // empty string rather than leave it off.
    static constexpr auto fields = std::make_tuple(member("code", &R::code), member("message", &R::message));
};

template <>
struct WireRecord<server::PnlUpdate> {
    using R = server::PnlUpdate;
    static constexpr std::string_view tag = "pnl_update";
    static constexpr std::string_view expecting = "struct variant ServerMessage::PnlUpdate";
    // With position 5, profit -20, proceeds 80 and time 1000 set and the rest at their defaults,
    // the members after the tag are
    // "position_id":5,"profit_units":-20,"proceeds_units":80,"server_time_ms":1000. The two
    // optionals get Write::IfPresent from member(), and `watched` is given Write::IfTrue by hand,
    // because a plain bool would otherwise be required and always written.
    static constexpr auto fields = std::make_tuple(
        member("position_id", &R::position_id), member("profit_units", &R::profit_units),
        member("proceeds_units", &R::proceeds_units), member("server_time_ms", &R::server_time_ms),
        member("token_price_quote", &R::token_price_quote), member("market_cap_quote", &R::market_cap_quote),
        member("watched", &R::watched, Write::IfTrue));
};

template <>
struct WireRecord<server::LiquiditySnapshot> {
    using R = server::LiquiditySnapshot;
    static constexpr std::string_view tag = "liquidity_snapshot";
    static constexpr std::string_view expecting = "struct variant ServerMessage::LiquiditySnapshot";
    // `bands` gets Write::Always, so an empty list is still written, and required() is true for
    // it; the ladder in StrategyConfigMsg is left out when empty instead.
    static constexpr auto fields =
        std::make_tuple(member("position_id", &R::position_id), member("bands", &R::bands),
                        member("liquidity_trend", &R::liquidity_trend), member("server_time_ms", &R::server_time_ms),
                        member("watched", &R::watched, Write::IfTrue));
};

template <>
struct WireRecord<server::TradeTick> {
    using R = server::TradeTick;
    static constexpr std::string_view tag = "trade_tick";
    static constexpr std::string_view expecting = "struct variant ServerMessage::TradeTick";
    // The time travels as "time_ms" here, not "server_time_ms" as in PnlUpdate and
    // LiquiditySnapshot. The names are wire text, so renaming a struct member must leave the
    // string beside it alone.
    static constexpr auto fields = std::make_tuple(
        member("position_id", &R::position_id), member("time_ms", &R::time_ms), member("side", &R::side),
        member("token_amount", &R::token_amount), member("quote_amount", &R::quote_amount),
        member("price_quote", &R::price_quote), member("maker", &R::maker), member("tx_signature", &R::tx_signature),
        member("watched", &R::watched, Write::IfTrue));
};

template <>
struct WireRecord<server::BalanceUpdate> {
    using R = server::BalanceUpdate;
    static constexpr std::string_view tag = "balance_update";
    static constexpr std::string_view expecting = "struct variant ServerMessage::BalanceUpdate";
    // The two optionals stand between required members. In the array form their slots must be
    // filled, with null for none, or `tokens` and `slot` would move to the wrong places.
    static constexpr auto fields =
        std::make_tuple(member("wallet_pubkey", &R::wallet_pubkey), member("mint", &R::mint),
                        member("token_account", &R::token_account), member("token_program", &R::token_program),
                        member("tokens", &R::tokens), member("slot", &R::slot));
};

template <>
struct WireRecord<server::PositionOpened> {
    using R = server::PositionOpened;
    static constexpr std::string_view tag = "position_opened";
    static constexpr std::string_view expecting = "struct variant ServerMessage::PositionOpened";
    // `mirror_source` follows `watched` here but comes before it in PositionClosed and
    // ExitSignalWithTx. The tuple order is the written order, so making the three alike would
    // change the wire text. With both unset, the object ends at `slot`.
    static constexpr auto fields = std::make_tuple(
        member("position_id", &R::position_id), member("wallet_pubkey", &R::wallet_pubkey), member("mint", &R::mint),
        member("token_account", &R::token_account), member("token_program", &R::token_program),
        member("tokens", &R::tokens), member("entry_quote_units", &R::entry_quote_units),
        member("market_context", &R::market_context), member("token_name", &R::token_name),
        member("token_symbol", &R::token_symbol), member("token_decimals", &R::token_decimals),
        member("token_price_quote", &R::token_price_quote), member("market_cap_quote", &R::market_cap_quote),
        member("pool_liquidity_quote", &R::pool_liquidity_quote), member("opened_at_ms", &R::opened_at_ms),
        member("slot", &R::slot), member("watched", &R::watched, Write::IfTrue),
        member("mirror_source", &R::mirror_source));
};

template <>
struct WireRecord<server::PositionClosed> {
    using R = server::PositionClosed;
    static constexpr std::string_view tag = "position_closed";
    static constexpr std::string_view expecting = "struct variant ServerMessage::PositionClosed";
    // `slot` comes after the optional `mirror_source`, so leaving that one out of an object does
    // no harm, while the array form needs a null in its place. The tuple has to follow the
    // struct's order by hand; the compiler checks only that the member pointers exist.
    static constexpr auto fields =
        std::make_tuple(member("position_id", &R::position_id), member("wallet_pubkey", &R::wallet_pubkey),
                        member("mint", &R::mint), member("token_account", &R::token_account),
                        member("reason", &R::reason), member("mirror_source", &R::mirror_source),
                        member("slot", &R::slot), member("watched", &R::watched, Write::IfTrue));
};

template <>
struct WireRecord<server::ExitSignalWithTx> {
    using R = server::ExitSignalWithTx;
    static constexpr std::string_view tag = "exit_signal_with_tx";
    static constexpr std::string_view expecting = "struct variant ServerMessage::ExitSignalWithTx";
    // Nine of the sixteen members are required, six are optional and `watched` is defaulted. A
    // signal with no optional set and `watched` false thus writes nine members after the tag, from
    // `session_id` to `unsigned_tx_b64`.
    static constexpr auto fields =
        std::make_tuple(member("session_id", &R::session_id), member("position_id", &R::position_id),
                        member("wallet_pubkey", &R::wallet_pubkey), member("mint", &R::mint),
                        member("token_account", &R::token_account), member("token_program", &R::token_program),
                        member("position_tokens", &R::position_tokens), member("profit_units", &R::profit_units),
                        member("reason", &R::reason), member("triggered_at_ms", &R::triggered_at_ms),
                        member("market_context", &R::market_context), member("unsigned_tx_b64", &R::unsigned_tx_b64),
                        member("sell_tokens", &R::sell_tokens), member("level_index", &R::level_index),
                        member("mirror_source", &R::mirror_source), member("watched", &R::watched, Write::IfTrue));
};

}  // namespace quindarex::stream_protocol
