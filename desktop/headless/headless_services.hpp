/*
 * Owns one instance of each facility and offers it two ways: services() gives pointers for
 * platform code, and the accessors give the concrete types. Both reach the same objects, so what a
 * test scripts is what the running code meets.
 */
#pragma once

#include <memory>

#include "desktop/headless/headless_app.hpp"
#include "desktop/headless/headless_biometric.hpp"
#include "desktop/headless/headless_notifier.hpp"
#include "desktop/headless/headless_tray.hpp"
#include "platform/secret_service.hpp"
#include "platform/services.hpp"

namespace quindarex::platform {

// Every platform facility without a display, as the headless host and the tests use them.
class HeadlessServices {
public:
    explicit HeadlessServices(HeadlessApp::EventSink sink);
    ~HeadlessServices();

    PlatformServices services();
    HeadlessApp& app() { return app_; }
    HeadlessNotifier& notifier() { return notifier_; }
    HeadlessTray& tray() { return tray_; }
    HeadlessAppMenu& app_menu() { return app_menu_; }
    SecretServiceStore& secrets() { return secrets_; }
    HeadlessBiometric& biometric() { return biometric_; }

private:
    // Held by value; the mutexes inside make this object neither copyable nor movable, so the
    // addresses handed out stay put.
    HeadlessApp app_;
    HeadlessNotifier notifier_;
    HeadlessTray tray_;
    HeadlessAppMenu app_menu_;
    SecretServiceStore secrets_;
    HeadlessBiometric biometric_;
};

}  // namespace quindarex::platform
