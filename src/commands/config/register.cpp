/*
 * Serves the whole configuration and registers the commands that change single settings. The state
 * lock guards both handlers here: reading copies the config under it, saving replaces the config
 * and writes the file under it.
 */
#include "commands/config/register.hpp"

#include "commands/config/settings_change.hpp"
#include "settings/settings_file.hpp"
#include "state/app_config_json.hpp"

namespace quindarex {

namespace {

Task<CommandAnswer> get_config(CommandContext& ctx, const CommandCall&) {
    AppConfig copy;
    {
        // The inner scope releases the lock before the copy is serialised.
        auto st = co_await ctx.state->lock();
        copy = st->config;
    }
    co_return config_to_compact(copy);
}

Task<CommandAnswer> save_config(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(AppConfig config, arg<AppConfig>(call, "config"));
    // Held until the write has finished, so concurrent saves reach memory and file in the same
    // order.
    auto st = co_await ctx.state->lock();
    st->config = std::move(config);
    auto saved = save_config_to_disk(st->config);
    if (!saved.ok()) co_return std::move(saved).take_error();
    co_return answer_null();
}

}  // namespace

void register_config_commands(CommandTable& t) {
    t.add("get_config", get_config);
    // Shares the handler of get_config, so it answers from memory and does not reread the file.
    t.add("load_config", get_config);
    t.add("save_config", save_config);
    t.add("save_api_key", save_api_key);
    t.add("update_active_wallets", update_active_wallets);
    t.add("update_watch_wallets", update_watch_wallets);
    t.add("update_strategy", update_strategy);
}

}  // namespace quindarex
