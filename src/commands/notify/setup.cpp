/*
 * Forwards the permission request to the notifier, or does nothing without one.
 */
#include "commands/notify/notify.hpp"
#include "lib/startup.hpp"

namespace quindarex {

void request_notification_auth(PlatformServices& platform) {
    if (platform.notifier) notify::request_notification_auth(*platform.notifier);
}

}  // namespace quindarex
