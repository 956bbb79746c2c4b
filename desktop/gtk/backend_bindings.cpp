#include "desktop/gtk/backend_bindings.hpp"

#include "app_context/grants.hpp"

namespace quindarex::desktop::gtk {

CallHandler dispatcher_calls(Dispatcher& dispatcher) {
    return [&dispatcher](CommandCall call, std::function<void(CommandAnswer)> answer) {
        std::string name = call.name;
        if (!dispatcher.dispatch(std::move(call), answer)) answer(err(command_not_found(name)));
    };
}

GrantCheck standard_grants() {
    GrantCheck g;
    // The shell asks only for the page it serves from the application's own scheme.
    g.call = [](std::string_view key, std::string_view label) {
        return decide_call(GrantTable::standard(), key, label, PageContext::Local);
    };
    g.open = [](std::string_view url) { return opener_allows(GrantTable::standard(), url); };
    return g;
}

}  // namespace quindarex::desktop::gtk
