/*
 * Hands out a facility table that points at its own app, valid while this object lives; other
 * entries stay null.
 */
#include "platform/headless/headless_services.hpp"

namespace quindarex::platform {

HeadlessServices::HeadlessServices(HeadlessApp::EventSink sink) : app_(std::move(sink)) {}
HeadlessServices::~HeadlessServices() = default;

PlatformServices HeadlessServices::services() {
    PlatformServices s;
    s.app = &app_;
    return s;
}

}  // namespace quindarex::platform
