/*
 * Asks the platform for a biometric check and turns its callback answer into a plain Result: the
 * waiter's reply is handed to evaluate, then wait blocks until the outcome is known.
 */
#include "commands/biometric/prompt.hpp"

namespace quindarex::biometric {

// Makes the same checks as prompt_biometric but stops before evaluate, so no check is started.
bool is_biometric_hardware_available(platform::Biometric* facility) {
    if (!facility || !facility->facility_present()) return false;
    auto context = facility->create_context();
    return context && context->can_evaluate();
}

Result<void> prompt_biometric(platform::Biometric* facility, std::string_view reason) {
    if (!facility || !facility->facility_present()) return err("LocalAuthentication not available");
    auto context = facility->create_context();
    if (!context) return err("Failed to create LAContext");
    if (!context->can_evaluate()) return err("Touch ID is not available on this device");
    platform::BiometricWaiter waiter;
    context->evaluate(reason, waiter.reply());
    auto answer = waiter.wait();
    // No answer here means that the reply was released without being called.
    if (!answer) return err("Authentication timed out");
    if (answer->success) return ok();
    // A refusal without an error counts as cancelled; only one with an error can carry the
    // platform's description.
    if (!answer->has_error) return err("Authentication cancelled");
    if (answer->description) return err(*answer->description);
    return err("Authentication failed");
}

}  // namespace quindarex::biometric
