/*
 * Builds the facilities and hands them out as pointers to its own members, so this object must
 * outlive the PlatformServices it returns.
 */
#include "desktop/headless/headless_services.hpp"

namespace quindarex::platform {

HeadlessServices::HeadlessServices(HeadlessApp::EventSink sink) : app_(std::move(sink)) {}
HeadlessServices::~HeadlessServices() = default;

PlatformServices HeadlessServices::services() {
    PlatformServices s;
    s.app = &app_;
    s.notifier = &notifier_;
    s.tray = &tray_;
    s.app_menu = &app_menu_;
    s.secrets = &secrets_;
    s.biometric = &biometric_;
    return s;
}

}  // namespace quindarex::platform
