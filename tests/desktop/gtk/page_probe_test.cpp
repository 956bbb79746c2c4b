#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

#include "tests/desktop/gtk/probe_app.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using namespace std::chrono_literals;
using test::ProbeApp;

bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The tests' own way into the page answers values, awaited values and failures, one answer per request.
TEST(PageProbe, AnswersValuesAwaitedValuesAndFailuresOfScriptsInThePage) {
    if (!has_env("DISPLAY") || !has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no display or session bus";
    test::TempHome home;
    ProbeApp app(test::desktop_environment(home.path()));
    ASSERT_TRUE(app.wait_for_page()) << app.process().output();

    EXPECT_EQ(app.eval("return 6 * 7"), 42);
    EXPECT_EQ(app.eval("await new Promise((r) => setTimeout(r, 10)); return {a: [1, 'x\\ny', null]}"),
              nlohmann::json::parse(R"({"a":[1,"x\ny",null]})"));
    EXPECT_EQ(app.eval("return location.origin + location.pathname"), "quindarex-app://localhost/index.html");
    EXPECT_TRUE(app.eval("return undefined").is_null());

    auto thrown = app.ask("throw new Error('boom from the page')");
    EXPECT_FALSE(thrown.ok());
    EXPECT_NE(thrown.error.find("boom from the page"), std::string::npos) << thrown.error;
    auto rejected = app.ask("await Promise.reject(new Error('rejected in the page'))");
    EXPECT_NE(rejected.error.find("rejected in the page"), std::string::npos) << rejected.error;
    EXPECT_THROW(app.eval("return nothingHere.x"), std::runtime_error);

    EXPECT_FALSE(app.release("load_config")) << "a command that is not held was released";
    // The answers go to standard output alone: the log stays on standard error.
    EXPECT_NE(app.process().output().find("page title: Quindarex"), std::string::npos);
}

// A hold with a time lets the answer go by itself; a command not named is never held.
TEST(PageProbe, ATimedHoldLetsTheAnswerGoByItself) {
    if (!has_env("DISPLAY") || !has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no display or session bus";
    test::TempHome home;
    auto env = test::desktop_environment(home.path());
    env.push_back("QX_PROBE_HOLD=load_config:300");
    ProbeApp app(env);
    ASSERT_TRUE(app.wait_for_page()) << app.process().output();
    ASSERT_TRUE(app.wait_until("document.querySelector('[data-screen=onboarding]') !== null"));
    const std::string log = app.process().output();
    EXPECT_NE(log.find("holding load_config"), std::string::npos) << log;
    EXPECT_EQ(log.find("holding has_wallet"), std::string::npos) << log;
}

// A loopback origin given to the probe joins the page's connect-src; a fetch elsewhere is still refused.
TEST(PageProbe, AnExtraConnectOriginLetsThePageReachALoopbackServer) {
    if (!has_env("DISPLAY") || !has_env("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no display or session bus";
    test::HttpServer server;
    auto answer = test::ScriptedResponse::json(R"({"pong":true})");
    answer.headers.push_back({"Access-Control-Allow-Origin", "*"});
    server.push(answer);
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    test::TempHome home;
    auto env = test::desktop_environment(home.path());
    env.push_back("QX_PROBE_CONNECT_ORIGIN=" + origin);
    ProbeApp app(env);
    ASSERT_TRUE(app.wait_for_page()) << app.process().output();

    auto r = app.eval("const a = await fetch('" + origin + "/ping'); return {status: a.status, body: await a.json()};");
    EXPECT_EQ(r, nlohmann::json::parse(R"({"status":200,"body":{"pong":true}})"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/ping");
    auto other = app.ask("await fetch('http://127.0.0.1:" + std::to_string(test::refused_port()) + "/'); return 1");
    EXPECT_FALSE(other.ok()) << "a loopback port outside the policy was reached";
}

// The shipped app carries none of the probe: not even the names of its settings are in the executable.
TEST(PageProbe, TheShippedAppHasNoneOfIt) {
    const std::string shipped = test::read_file(QX_APP_BIN);
    const std::string probe = test::read_file(QX_APP_PROBE_BIN);
    ASSERT_FALSE(shipped.empty());
    for (const char* name : {"QX_PROBE_HOLD", "QX_PROBE_CONNECT_ORIGIN", "holding %s"}) {
        EXPECT_NE(probe.find(name), std::string::npos) << name;
        EXPECT_EQ(shipped.find(name), std::string::npos) << name << " is in the shipped app";
    }
}

}  // namespace
}  // namespace quindarex
