#pragma once

#include <string_view>

#include "core/result.hpp"
#include "platform/biometric.hpp"

namespace quindarex::biometric {

inline constexpr std::string_view kUnlockReason = "Unlock your Quindarex wallet";

// True when a biometric evaluation is possible now; an absent facility answers false.
bool is_biometric_hardware_available(platform::Biometric* facility);
// Blocks the calling thread until the platform answers or releases its reply.
Result<void> prompt_biometric(platform::Biometric* facility, std::string_view reason);

}  // namespace quindarex::biometric
