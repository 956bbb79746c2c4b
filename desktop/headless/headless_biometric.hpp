#pragma once

#include "platform/biometric.hpp"

namespace quindarex::platform {

// This platform has no biometric facility: nothing can vouch for the user, so the check is reported absent.
class HeadlessBiometric : public Biometric {
public:
    bool facility_present() override { return false; }
    std::unique_ptr<BiometricContext> create_context() override { return nullptr; }
};

}  // namespace quindarex::platform
