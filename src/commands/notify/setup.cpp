#include "lib/startup.hpp"

namespace quindarex {

void request_notification_auth(PlatformServices&) {}

}  // namespace quindarex
