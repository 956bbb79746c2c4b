#include <vector>

#include "commands/registry.hpp"
#include "state/app_config_json.hpp"
#include "state/position_info.hpp"

namespace quindarex {

namespace {

// Takes the running session's handle out and aborts its task; no event is emitted.
Task<CommandAnswer> disconnect_stream(CommandContext& ctx, const CommandCall&) {
    std::optional<quindarex_sdk::stream::StreamHandle> handle;
    {
        auto st = co_await ctx.state->lock();
        handle = std::move(st->stream_handle);
        st->stream_handle.reset();
        if (handle) handle->abort_handle.abort();
    }
    co_return answer_null();
}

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

// The stream client is not built yet: these check their arguments, then say they are not available.
Task<CommandAnswer> no_arguments(CommandContext&, const CommandCall& call) { co_return not_available(call); }

Task<CommandAnswer> request_exit_signal(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto id, arg<std::uint64_t>(call, "positionId"));
    QX_CO_TRY(auto slippage, opt_arg<std::uint16_t>(call, "slippageBps"));
    (void)id, (void)slippage;
    co_return not_available(call);
}

Task<CommandAnswer> update_position_strategy(CommandContext&, const CommandCall& call) {
    QX_CO_TRY(auto id, arg<std::uint64_t>(call, "positionId"));
    QX_CO_TRY(auto strategy, arg<StrategyConfig>(call, "strategy"));
    QX_CO_TRY(auto sog, arg<bool>(call, "sellOnGraduation"));
    (void)id, (void)strategy, (void)sog;
    co_return not_available(call);
}

}  // namespace

void register_stream_commands(CommandTable& t) {
    t.add("connect_stream", no_arguments);
    t.add("disconnect_stream", disconnect_stream);
    t.add("get_positions", get_positions);
    t.add("get_balances", get_balances);
    t.add("request_exit_signal", request_exit_signal);
    t.add("update_position_strategy", update_position_strategy);
}

}  // namespace quindarex
