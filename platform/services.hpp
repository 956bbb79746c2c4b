#pragma once

namespace quindarex::platform {
class App;
class Notifier;
class Tray;
class AppMenu;
class SecretStore;
class Biometric;
}  // namespace quindarex::platform

namespace quindarex {

// The platform facilities a command may reach; any of them may be absent in a test.
struct PlatformServices {
    platform::App* app = nullptr;
    platform::Notifier* notifier = nullptr;
    platform::Tray* tray = nullptr;
    platform::AppMenu* app_menu = nullptr;
    platform::SecretStore* secrets = nullptr;
    platform::Biometric* biometric = nullptr;
};

}  // namespace quindarex
