#include "lib/startup.hpp"

namespace quindarex {

void start_error_log_load(Executor) {}

}  // namespace quindarex
