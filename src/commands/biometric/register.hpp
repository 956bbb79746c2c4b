#pragma once

#include "framework/command.hpp"

namespace quindarex {

// Adds the family's commands to the table: keychain passphrase and biometric unlock.
void register_biometric_commands(CommandTable& t);

}  // namespace quindarex
