#include "commands/config/settings_change.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/stream/session_command.hpp"
#include "settings/settings_file.hpp"
#include "state/app_config_json.hpp"
#include "stream_settings/strategy_to_msg.hpp"
#include "stream_settings/watch_wallets_to_msg.hpp"

namespace quindarex {

namespace {

using quindarex_sdk::stream::SessionCommand;

// Length of the Unicode white-space character at the front of s, 0 when there is none.
std::size_t leading_space(std::string_view s) {
    auto b = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    unsigned c0 = b(0);
    if (c0 == ' ' || (c0 >= 0x09 && c0 <= 0x0D)) return 1;
    if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c0 == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    }
    if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

// Only white space; a blank run at either end is trimmed, so the text is blank exactly when it is all blanks.
bool is_blank(std::string_view s) {
    while (!s.empty()) {
        std::size_t n = leading_space(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

CommandAnswer saved_or_error(Result<void> saved) {
    if (!saved.ok()) return std::move(saved).take_error();
    return answer_null();
}

// Hands a strategy to the session without waiting. When the queue is full the oldest waiting strategy
// makes room, so the newest always reaches the session; a closed queue (session ended) drops it silently.
void post_strategy(const QueueSender<SessionCommand>& tx, const SessionCommand& cmd) {
    // Only these commands post, under the state lock; the session only drains, so a retry succeeds.
    for (int attempt = 0; attempt < 4; ++attempt) {
        SendStatus status = tx.try_send(cmd);
        if (status != SendStatus::Full) return;
        bool replaced = false;
        tx.with_pending([&](auto& items) {
            if (items.size() < quindarex_sdk::stream::kSessionCommandCapacity) return;
            auto oldest = std::find_if(items.begin(), items.end(), [](const SessionCommand& c) {
                return std::holds_alternative<quindarex_sdk::stream::UpdateStrategy>(c);
            });
            if (oldest == items.end()) return;
            items.erase(oldest);
            items.push_back(cmd);
            replaced = true;
        });
        if (replaced) return;
    }
}

}  // namespace

Task<CommandAnswer> save_api_key(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string key, arg<std::string>(call, "key"));
    if (is_blank(key)) co_return err("API key cannot be empty");
    auto st = co_await ctx.state->lock();
    // Stored exactly as received: only the emptiness test looks at the trimmed text.
    st->config.api_key = std::move(key);
    co_return saved_or_error(save_config_to_disk(st->config));
}

Task<CommandAnswer> update_active_wallets(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::vector<std::string> wallets, arg<std::vector<std::string>>(call, "walletPubkeys"));
    auto st = co_await ctx.state->lock();
    st->config.wallet_pubkeys = wallets;
    QX_CO_TRY_VOID(save_config_to_disk(st->config));
    if (st->stream_handle) {
        auto sent = st->stream_handle->sender.update_wallets(std::move(wallets));
        if (!sent.ok()) co_return err("Failed to update wallets: " + sent.error());
    }
    co_return answer_null();
}

Task<CommandAnswer> update_watch_wallets(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::vector<WatchWalletConfig> wallets, arg<std::vector<WatchWalletConfig>>(call, "wallets"));
    auto st = co_await ctx.state->lock();
    st->config.watch_wallets = std::move(wallets);
    QX_CO_TRY_VOID(save_config_to_disk(st->config));
    if (st->stream_handle) {
        const auto& c = st->config;
        std::optional<std::string> first;
        if (!c.wallet_pubkeys.empty()) first = c.wallet_pubkeys.front();
        auto sent =
            st->stream_handle->sender.update_watch_wallets(watch_wallets_to_msg(c.watch_wallets, first, c.mirror_usd1));
        if (!sent.ok()) co_return err("Failed to update watch wallets: " + sent.error());
    }
    co_return answer_null();
}

Task<CommandAnswer> update_strategy(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(StrategyConfig strategy, arg<StrategyConfig>(call, "strategy"));
    auto st = co_await ctx.state->lock();
    st->config.strategy = std::move(strategy);
    QX_CO_TRY_VOID(save_config_to_disk(st->config));
    if (st->stream_handle) {
        const auto& c = st->config;
        std::uint64_t deadline = c.deadline_timeout_enabled ? c.deadline_timeout_sec : 0;
        post_strategy(st->stream_handle->command_tx, quindarex_sdk::stream::UpdateStrategy{
                                                         strategy_to_msg(c.strategy, c.sell_on_graduation), deadline});
    }
    co_return answer_null();
}

}  // namespace quindarex
