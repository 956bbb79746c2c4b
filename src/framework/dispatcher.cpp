/*
 * Looks up a call's command and runs it as a detached task with its own copy of the context.
 * Exceptions derived from std::exception become error answers, and the arguments are wiped before
 * the answer is passed on.
 */
#include "framework/dispatcher.hpp"

#include "core/runtime/runtime.hpp"

namespace quindarex {

Error invalid_argument(const CommandCall& call, std::string_view key, std::string_view problem) {
    return err("invalid args `" + std::string(key) + "` for command `" + call.name + "`: " + std::string(problem));
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

// When this returns false, resolve is never called and the caller must answer itself.
bool Dispatcher::dispatch(CommandCall call, std::function<void(CommandAnswer)> resolve) {
    const CommandFn* fn = table_.find(call.name);
    if (!fn) {
        // Unknown to this build, but the arguments may still carry a passphrase.
        call.args.wipe_strings();
        return false;
    }
    auto ctx = ctx_;
    // The lambda captures nothing: its parameters are kept in the coroutine's frame, whereas
    // captures would die with the temporary lambda. fn points into table_, so the dispatcher must
    // outlive its running tasks.
    spawn_detached(ctx_.executor,
                   [](CommandContext ctx, CommandCall call, const CommandFn* fn,
                      std::function<void(CommandAnswer)> resolve) -> Task<void> {
                       CommandAnswer a = err("Command " + call.name + " failed");
                       try {
                           a = co_await (*fn)(ctx, call);
                       } catch (const std::exception& e) {
                           a = err("Command " + call.name + " failed: " + e.what());
                       }
                       // The arguments may carry a passphrase or a secret key: leave no copy behind.
                       call.args.wipe_strings();
                       resolve(std::move(a));
                   }(std::move(ctx), std::move(call), fn, std::move(resolve)));
    return true;
}

}  // namespace quindarex
