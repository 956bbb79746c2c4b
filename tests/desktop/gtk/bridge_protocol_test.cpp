/*
 * Exercises the bridge's message handling without a web view: parsing a request, wrapping a reply,
 * and the full way through a real dispatcher. A request is an object with a "cmd" string and
 * optional "args", and a reply holds either "ok" or "err". Replies come through a callback, so the
 * tests that dispatch block on a future until it has run.
 */
#include "desktop/gtk/bridge_protocol.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "core/runtime/runtime.hpp"
#include "desktop/gtk/backend_bindings.hpp"
#include "desktop/headless/headless_services.hpp"
#include "startup/startup.hpp"
#include "tests/support/freed_memory_probe.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using desktop::gtk::handle_bridge_message;
using desktop::gtk::parse_bridge_message;

// The first three texts are not complete JSON, so only the fixed prefix is compared and the
// parser's wording stays free. The others parse but have the wrong shape, and there the reason
// itself is checked.
TEST(BridgeProtocol, MalformedMessagesAreRefusedWithAReason) {
    struct Case {
        std::string text, error_start;
    } cases[] = {
        {"", "Invalid request: "},
        {"not json", "Invalid request: "},
        {"{\"cmd\":\"get_config\"", "Invalid request: "},
        {"[1,2]", "Invalid request: expected an object"},
        {"{\"cmd\":5}", "Invalid request: missing \"cmd\""},
        {"{\"args\":{}}", "Invalid request: missing \"cmd\""},
        {"{\"cmd\":\"get_config\",\"args\":[1]}", "Invalid request: \"args\" must be an object"},
        {"{\"cmd\":\"get_config\",\"args\":\"x\"}", "Invalid request: \"args\" must be an object"},
    };
    for (const auto& c : cases) {
        auto r = parse_bridge_message(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().rfind(c.error_start, 0), 0u) << c.text << " -> " << r.error();
    }
    // Null arguments count as absent and become an empty object, so a command can look up its
    // fields without testing the type first.
    auto no_args = parse_bridge_message("{\"cmd\":\"get_config\",\"args\":null}");
    ASSERT_TRUE(no_args.ok());
    EXPECT_TRUE(no_args->args.is_object());
}

// The first value is the largest unsigned 64-bit integer, the second is 2^53 + 1. A detour through
// a double would turn the second into 9007199254740992.
TEST(BridgeProtocol, LargeIntegersReachTheCommandExactly) {
    auto r = parse_bridge_message(
        R"({"cmd":"buy_more","args":{"positionId":18446744073709551615,"amountUnits":9007199254740993}})");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(json::read<std::uint64_t>(*r->args.find("positionId")).value(), 18446744073709551615ull);
    EXPECT_EQ(json::read<std::uint64_t>(*r->args.find("amountUnits")).value(), 9007199254740993ull);
}

TEST(BridgeProtocol, RepliesCarryTheValueOrTheErrorText) {
    // A result is already JSON text and is inserted as it stands, while an error is plain text
    // that must be quoted and escaped.
    EXPECT_EQ(desktop::gtk::bridge_reply(std::string("{\"a\":1}")), "{\"ok\":{\"a\":1}}");
    EXPECT_EQ(desktop::gtk::bridge_reply(std::string("null")), "{\"ok\":null}");
    EXPECT_EQ(desktop::gtk::bridge_reply(err("bad \"x\"\n")), "{\"err\":\"bad \\\"x\\\"\\n\"}");
}

TEST(BridgeProtocol, UnknownNamesAndCommandsAnswerOnceThroughTheDispatcher) {
    test::TempHome home;
    Runtime rt(2);
    platform::HeadlessServices services([](std::string_view, const std::string&) {});
    PlatformServices ps = services.services();
    Dispatcher d(CommandContext{make_shared_state(AppConfig{}), &ps, rt.executor()}, build_command_table());
    // The promise lives on this stack frame and the callback refers to it, so the function has to
    // wait for the reply before returning.
    auto ask = [&](const std::string& text) {
        std::promise<std::pair<std::string, std::string>> p;
        auto f = p.get_future();
        handle_bridge_message(desktop::gtk::dispatcher_calls(d), text,
                              [&p](const std::string& name, std::string reply) {
                                  p.set_value({name, std::move(reply)});
                              });
        return f.get();
    };
    // Near misses are not normalized. The empty name is still a string, so it passes the "cmd"
    // check and yields "Command  not found" with two spaces.
    for (const char* name : {"Get_Config", "get_config ", "get-config", "", "__proto__"}) {
        auto [n, reply] = ask(std::string("{\"cmd\":\"") + name + "\"}");
        EXPECT_EQ(reply, std::string("{\"err\":\"Command ") + name + " not found\"}");
    }
    // An unknown top-level field is ignored, and the default configuration reports its key as
    // null.
    auto [n, reply] = ask(R"({"cmd":"get_config","args":{},"extra":true})");
    EXPECT_EQ(n, "get_config");
    EXPECT_EQ(reply.rfind("{\"ok\":{\"api_key\":null", 0), 0u) << reply;
    // The text breaks off before a name could be read, so the callback gets an empty name beside
    // the error.
    auto [n2, bad] = ask("{\"cmd\":");
    EXPECT_EQ(n2, "");
    EXPECT_EQ(bad.rfind("{\"err\":\"Invalid request: ", 0), 0u);
}

TEST(BridgeProtocol, ARequestsSecretsLeaveNoCopyInFreedMemory) {
    test::TempHome home;
    Runtime rt(2);
    platform::HeadlessServices services([](std::string_view, const std::string&) {});
    PlatformServices ps = services.services();
    Dispatcher d(CommandContext{make_shared_state(AppConfig{}), &ps, rt.executor()}, build_command_table());
    // At 39 characters the marker exceeds the usual small-string buffers, so copies of it land on
    // the heap, where freeing them can be observed.
    const std::string marker = "correct-horse-battery-staple-0123456789";
    // The requests take different ways out: a known command, an unknown one, a short passphrase,
    // and a refusal after the arguments were parsed. "short-correct-h" has 15 characters, which
    // libstdc++ can still keep inside the string object.
    const std::string texts[] = {
        R"({"cmd":"unlock_wallet","args":{"passphrase":")" + marker + R"("}})",
        R"({"cmd":"no_such_command","args":{"passphrase":")" + marker + R"("}})",
        R"({"cmd":"unlock_wallet","args":{"passphrase":"short-)" + marker.substr(0, 9) + R"("}})",
        R"({"args":{"passphrase":")" + marker + R"("},"cmd":5})",
    };
    for (const auto& text : texts) {
        std::promise<std::string> done;
        std::string copy = text;
        // The probe looks for the first nine characters, "correct-h", so a partly overwritten copy
        // counts too. It is armed after the test made its own copy and disarmed once the reply is
        // in, which covers the whole handling.
        test::FreedMemoryProbe::arm(marker.substr(0, 9));
        handle_bridge_message(desktop::gtk::dispatcher_calls(d), copy,
                              [&done](const std::string&, std::string reply) { done.set_value(reply); });
        std::string reply = done.get_future().get();
        int hits = test::FreedMemoryProbe::disarm();
        EXPECT_EQ(hits, 0) << text << " -> " << reply;
        // The test's own copy is freed unarmed; wiped, its block cannot carry the marker into a later round
        // that reuses it.
        std::fill(copy.begin(), copy.end(), '\0');
    }
}

}  // namespace
}  // namespace quindarex
