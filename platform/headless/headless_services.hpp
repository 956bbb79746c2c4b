#pragma once

#include <memory>

#include "lib/command.hpp"
#include "platform/headless/headless_app.hpp"

namespace quindarex::platform {

// Every platform facility without a display, as the headless host and the tests use them.
class HeadlessServices {
public:
    explicit HeadlessServices(HeadlessApp::EventSink sink);
    ~HeadlessServices();

    PlatformServices services();
    HeadlessApp& app() { return app_; }

private:
    HeadlessApp app_;
};

}  // namespace quindarex::platform
