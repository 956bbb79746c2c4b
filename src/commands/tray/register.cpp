/*
 * Exposes tray visibility as a command that answers null on success.
 */
#include "commands/tray/register.hpp"

#include "tray/tray.hpp"

namespace quindarex {

namespace {

Task<CommandAnswer> set_tray_visible(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(bool visible, arg<bool>(call, "visible"));
    // Used when the context carries no platform, so the tray code still receives a valid
    // reference.
    PlatformServices none;
    auto r = tray::set_tray_visible(ctx.platform ? *ctx.platform : none, visible);
    if (!r.ok()) co_return std::move(r).take_error();
    co_return answer_null();
}

}  // namespace

void register_tray_commands(CommandTable& t) { t.add("set_tray_visible", set_tray_visible); }

}  // namespace quindarex
