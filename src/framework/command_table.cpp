/*
 * Guards the command table's registration rules: a name is added once and replaced only after it
 * was added, and breaking either rule prints the name and aborts.
 */
#include <cstdio>
#include <cstdlib>

#include "framework/command.hpp"

namespace quindarex {

void CommandTable::add(std::string_view name, CommandFn fn) {
    // try_emplace leaves an existing entry untouched, so the first registration is still in place
    // when the message is printed.
    auto [it, added] = fns_.try_emplace(std::string(name), std::move(fn));
    if (!added) {
        std::fprintf(stderr, "the command %s is added twice\n", it->first.c_str());
        std::abort();
    }
}

void CommandTable::replace_for_test(std::string_view name, CommandFn fn) {
    auto it = fns_.find(std::string(name));
    if (it == fns_.end()) {
        std::fprintf(stderr, "the command %s is replaced before it is added\n", std::string(name).c_str());
        std::abort();
    }
    it->second = std::move(fn);
}

}  // namespace quindarex
