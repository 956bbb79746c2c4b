#include "commands/registry.hpp"

namespace quindarex {

// The commands of this family are not built yet; the dispatcher answers them as not available.
void register_account_commands(CommandTable&) {}

}  // namespace quindarex
