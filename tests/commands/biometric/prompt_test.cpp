/*
 * Checks how the outcome of a biometric prompt, scripted through a platform double, becomes a
 * result text, and that a waiter keeps the first reply it is given. One table covers the missing
 * preconditions and the platform's answers, and each row also checks the hardware query, which
 * must agree with whether an evaluation took place.
 */
#include "commands/biometric/prompt.hpp"

#include <gtest/gtest.h>

#include "tests/commands/biometric/biometric_doubles.hpp"

namespace quindarex::biometric {
namespace {

using test::ScriptedBiometric;
using Script = ScriptedBiometric::Script;

TEST(PromptBiometric, EachAnswerOfThePlatformBecomesItsText) {
    struct Case {
        const char* what;
        bool present, context, can;
        Script script;
        const char* error;  // nullptr: success
    } cases[] = {
        {"success", true, true, true, Script::Succeed, nullptr},
        {"refused with a description", true, true, true, Script::RefuseWithDescription, "Fingerprint not recognised."},
        {"refused without a description", true, true, true, Script::RefuseWithoutDescription, "Authentication failed"},
        {"refused without an error", true, true, true, Script::RefuseWithoutError, "Authentication cancelled"},
        {"reply released unanswered", true, true, true, Script::Release, "Authentication timed out"},
        {"no facility", false, true, true, Script::Succeed, "LocalAuthentication not available"},
        {"no context", true, false, true, Script::Succeed, "Failed to create LAContext"},
        {"cannot evaluate", true, true, false, Script::Succeed, "Touch ID is not available on this device"},
    };
    for (const auto& c : cases) {
        ScriptedBiometric bio;
        bio.present = c.present;
        bio.context_available = c.context;
        bio.can_evaluate = c.can;
        bio.script = c.script;
        bio.description = "Fingerprint not recognised.";
        auto r = prompt_biometric(&bio, kUnlockReason);
        if (c.error) {
            ASSERT_FALSE(r.ok()) << c.what;
            EXPECT_EQ(r.error(), c.error) << c.what;
        } else {
            EXPECT_TRUE(r.ok()) << c.what << ": " << r.error();
        }
        // All three preconditions must hold before the platform is asked. The "cannot evaluate"
        // row therefore expects 0 evaluations, while a refused or released prompt still counts as
        // 1.
        bool evaluated = c.present && c.context && c.can;
        EXPECT_EQ(bio.evaluations.load(), evaluated ? 1 : 0) << c.what;
        if (evaluated) {
            EXPECT_EQ(bio.last_reason, "Unlock your Quindarex wallet");
        }
        EXPECT_EQ(is_biometric_hardware_available(&bio), evaluated) << c.what;
    }
    // A null platform pointer is answered like an absent facility instead of being dereferenced.
    EXPECT_FALSE(is_biometric_hardware_available(nullptr));
    EXPECT_EQ(prompt_biometric(nullptr, kUnlockReason).error(), "LocalAuthentication not available");
}

TEST(PromptBiometric, OnlyTheFirstAnswerCounts) {
    platform::BiometricWaiter waiter;
    auto reply = waiter.reply();
    // The refusal goes first, so the success sent after it on the same reply must be dropped. If
    // the last answer won, got->success would be true.
    reply.send({false, false, std::nullopt});
    reply.send({true, false, std::nullopt});
    auto got = waiter.wait();
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->success);
}

}  // namespace
}  // namespace quindarex::biometric
