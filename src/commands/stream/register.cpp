/*
 * Answers the interface's stream commands from the shared application state and adds them to the
 * command table. Each handler takes the state lock for itself; the two readers copy what they need
 * and build their JSON after releasing it. The commands that act on a running session go through
 * the stored stream handle, which connect_stream puts there and a disconnect takes out.
 */
#include "commands/stream/register.hpp"

#include <vector>

#include "commands/stream/connect_stream.hpp"
#include "state/app_config_json.hpp"
#include "state/position_info.hpp"
#include "stream_settings/strategy_to_msg.hpp"

namespace quindarex {

namespace {

// Takes the running session's handle out and aborts its task; no event is emitted.
Task<CommandAnswer> disconnect_stream(CommandContext& ctx, const CommandCall&) {
    // Declared outside the locked block, so the old handle is destroyed only after the lock is
    // released.
    std::optional<quindarex_sdk::stream::StreamHandle> handle;
    {
        auto st = co_await ctx.state->lock();
        ++st->stream_generation;  // a connect still waiting for its first connection gives up its stream
        handle = std::move(st->stream_handle);
        // A moved-from optional still holds a value; without the reset, later commands would take
        // the stream as connected.
        st->stream_handle.reset();
        if (handle) handle->abort_handle.abort();
    }
    co_return answer_null();
}

// Both amounts are read under one hold of the lock, so they belong to the same moment.
Task<CommandAnswer> get_balances(CommandContext& ctx, const CommandCall&) {
    std::uint64_t sol = 0;
    std::uint64_t usd1 = 0;
    {
        auto st = co_await ctx.state->lock();
        sol = st->sol_lamports;
        usd1 = st->usd1_units;
    }
    json::Writer w;
    w.begin_object().key("sol_lamports").uinteger(sol).key("usd1_units").uinteger(usd1).end_object();
    co_return w.take();
}

// Copies of the tracked positions, in the map's order; records stay after a disconnect.
Task<CommandAnswer> get_positions(CommandContext& ctx, const CommandCall&) {
    std::vector<PositionInfo> positions;
    {
        auto st = co_await ctx.state->lock();
        positions.reserve(st->positions.size());
        for (const auto& [id, info] : st->positions) positions.push_back(info);
    }
    json::Writer w;
    w.begin_array();
    for (const auto& info : positions) write_position_info(w, info);
    w.end_array();
    co_return w.take();
}

Task<CommandAnswer> request_exit_signal(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto id, arg<std::uint64_t>(call, "positionId"));
    QX_CO_TRY(auto slippage, opt_arg<std::uint16_t>(call, "slippageBps"));
    // Held through the send, so a disconnect cannot take the handle away between the check and its
    // use.
    auto st = co_await ctx.state->lock();
    if (!st->stream_handle) co_return err("Stream not connected");
    auto sent = st->stream_handle->sender.request_exit_signal_by_id(id, slippage);
    if (!sent.ok()) co_return err("Failed to request exit signal: " + sent.error());
    // Null says that the sender took the request, not that the position was sold.
    co_return answer_null();
}

Task<CommandAnswer> update_position_strategy(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(auto id, arg<std::uint64_t>(call, "positionId"));
    QX_CO_TRY(auto strategy, arg<StrategyConfig>(call, "strategy"));
    QX_CO_TRY(auto sog, arg<bool>(call, "sellOnGraduation"));
    auto st = co_await ctx.state->lock();
    if (!st->stream_handle) co_return err("Stream not connected");
    // The graduation flag is merged into the strategy message by the same conversion that
    // connect_stream uses.
    auto sent = st->stream_handle->sender.update_position_strategy(id, strategy_to_msg(strategy, sog));
    if (!sent.ok()) co_return err("Failed to update position strategy: " + sent.error());
    co_return answer_null();
}

}  // namespace

void register_stream_commands(CommandTable& t) {
    t.add("connect_stream", connect_stream);
    t.add("disconnect_stream", disconnect_stream);
    t.add("get_positions", get_positions);
    t.add("get_balances", get_balances);
    t.add("request_exit_signal", request_exit_signal);
    t.add("update_position_strategy", update_position_strategy);
}

}  // namespace quindarex
