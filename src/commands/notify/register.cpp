#include "commands/notify/notify.hpp"
#include "commands/registry.hpp"

namespace quindarex {

namespace {

Task<CommandAnswer> send_notification(CommandContext& ctx, const CommandCall& call) {
    QX_CO_TRY(std::string title, arg<std::string>(call, "title"));
    QX_CO_TRY(std::string body, arg<std::string>(call, "body"));
    QX_CO_TRY(std::optional<std::string> sound, opt_arg<std::string>(call, "sound"));
    if (ctx.platform && ctx.platform->notifier) {
        std::optional<std::string_view> s;
        if (sound) s = *sound;
        notify::send_native(*ctx.platform->notifier, title, body, s);
    }
    co_return answer_null();
}

Task<CommandAnswer> get_notification_status(CommandContext& ctx, const CommandCall&) {
    if (!ctx.platform || !ctx.platform->notifier) co_return answer_json("dev-mode-fallback");
    auto status = notify::notification_status(*ctx.platform->notifier);
    if (!status.ok()) co_return std::move(status).take_error();
    co_return answer_json(status.value());
}

}  // namespace

void register_notify_commands(CommandTable& t) {
    t.add("send_notification", send_notification);
    t.add("get_notification_status", get_notification_status);
}

}  // namespace quindarex
