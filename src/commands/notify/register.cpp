/*
 * Runs two desktop notification calls away from the coroutine that asked for them. Each command
 * captures the raw notifier pointer, makes a shared slot, starts the job and awaits its task
 * before reading any result, so the notifier must outlive the job. Without a notifier, sending
 * still answers null and the status is a fixed text.
 */
#include "commands/notify/register.hpp"

#include "commands/notify/notify.hpp"
#include "commands/notify/own_thread.hpp"

namespace quindarex {

namespace {

Task<CommandAnswer> send_notification(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string title, arg<std::string>(call, "title"));
    QX_CO_TRY(std::string body, arg<std::string>(call, "body"));
    QX_CO_TRY(std::optional<std::string> sound, opt_arg<std::string>(call, "sound"));
    if (ctx.platform && ctx.platform->notifier) {
        platform::Notifier* n = ctx.platform->notifier;
        std::function<bool()> show = [n, title = std::move(title), body = std::move(body), sound = std::move(sound)] {
            // The view borrows the string held by the closure, which stays alive for the whole
            // send.
            std::optional<std::string_view> s;
            if (sound) s = *sound;
            notify::send_native(*n, title, body, s);
            return true;
        };
        auto shown = std::make_shared<std::optional<bool>>();
        Task<void> waiting = notify::on_own_thread(shown, std::move(show));
        co_await std::move(waiting);
    }
    co_return answer_null();
}

Task<CommandAnswer> get_notification_status(CommandContext& ctx, const CommandCall&) {
    if (!ctx.platform || !ctx.platform->notifier) co_return answer_json("dev-mode-fallback");
    platform::Notifier* n = ctx.platform->notifier;
    std::function<Result<std::string>()> ask = [n] { return notify::notification_status(*n); };
    auto status = std::make_shared<std::optional<Result<std::string>>>();
    Task<void> waiting = notify::on_own_thread(status, std::move(ask));
    co_await std::move(waiting);
    // The slot may be dereferenced only after the await above: until the job fills it, the
    // optional is empty.
    if (!(*status)->ok()) co_return std::move(**status).take_error();
    co_return answer_json((*status)->value());
}

}  // namespace

void register_notify_commands(CommandTable& t) {
    t.add("send_notification", send_notification);
    t.add("get_notification_status", get_notification_status);
}

}  // namespace quindarex
