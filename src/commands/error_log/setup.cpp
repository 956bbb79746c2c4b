/*
 * Loads the error log in a detached task, so the caller does not wait for it.
 */
#include "commands/error_log/error_log.hpp"
#include "core/runtime/runtime.hpp"
#include "lib/startup.hpp"

namespace quindarex {

void start_error_log_load(Executor ex) { spawn_detached(ex, error_log::load_from_disk()); }

}  // namespace quindarex
