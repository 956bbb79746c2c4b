/*
 * Sends the page's plugin calls, written as a key and JSON arguments, through PagePlugins and
 * checks both the answers and what reaches the host. Hooks stand in for the browser opener, the
 * save dialog, process exit and the updater, recording what they receive and replying at once. The
 * fixture's own plugins have no exit or updater hook, so tests of those build a second instance
 * over the same context and links.
 */
#include "desktop/gtk/page_plugins.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json/parse.hpp"
#include "startup/startup.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

using desktop::gtk::DeepLinks;
using desktop::gtk::PagePlugins;

class Plugins : public ::testing::Test {
protected:
    // Runs one command and returns its answer. The reply must arrive before plugins_.call returns,
    // since no main loop runs here; a late one fails the expectation and becomes the error "no
    // answer".
    CommandAnswer call(const std::string& key, const std::string& args = "{}") {
        auto v = json::parse(args);
        EXPECT_TRUE(v.ok());
        std::optional<CommandAnswer> out;
        plugins_.call(key, *v, [&out](CommandAnswer a) { out = std::move(a); });
        EXPECT_TRUE(out.has_value()) << key << " did not answer at once";
        return out.value_or(err("no answer"));
    }

    // The hooks capture the fixture and read opener_outcome_ and chosen_ when they are called, so
    // a test can change either after plugins_ has been built.
    PagePlugins::Hooks hooks() {
        PagePlugins::Hooks h;
        h.open_url = [this](const std::string& u, std::function<void(Result<void>)> done) {
            opened_.push_back(u);
            done(opener_outcome_);
        };
        h.save_dialog = [this](const std::string& suggested, std::function<void(std::optional<std::string>)> done) {
            suggested_ = suggested;
            done(chosen_);
        };
        return h;
    }

    test::TempHome home_;
    AppContext context_ = build_context_on_thread();
    DeepLinks links_;
    std::vector<std::string> opened_;
    Result<void> opener_outcome_ = ok();
    std::string suggested_;
    std::optional<std::string> chosen_;
    // Declared last because members are constructed in order of declaration and this one takes
    // context_, links_ and the hooks over the other members.
    PagePlugins plugins_{context_, links_, hooks()};
};

TEST_F(Plugins, VersionDeepLinksAndTheUpdaterAnswerWhatThePageAsks) {
    EXPECT_EQ(call("plugin:app|version").value(), "\"1.0.5\"");
    EXPECT_EQ(call("plugin:app|name").value(), "\"Quindarex\"");
    EXPECT_EQ(call("plugin:deep-link|get_current").value(), "null");
    // Of the three arguments only the first survives: the second has another scheme, and the third
    // is the bare word without "://". Before set_start the same query answers null, not an empty
    // list.
    links_.set_start(DeepLinks::of_scheme({"quindarex://auth/callback?code=1&state=s", "https://x", "quindarex"}));
    EXPECT_EQ(call("plugin:deep-link|get_current").value(), R"(["quindarex://auth/callback?code=1&state=s"])");
    // With no updater hook, both commands are rejected with a readable text.
    for (const char* key : {"plugin:updater|check", "plugin:updater|download_and_install"}) {
        auto r = call(key);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Updates are not available in this version of the application");
    }
    EXPECT_FALSE(call("plugin:menu|new").ok());
}

// The page's exit code reaches the process as given; one that is not an integer a process can return gives 0.
TEST_F(Plugins, ExitTakesThePagesCode) {
    std::vector<int> codes;
    PagePlugins::Hooks h = hooks();
    h.exit = [&codes](int code) { codes.push_back(code); };
    PagePlugins plugins(context_, links_, h);
    // 2147483647 is the largest 32-bit int and passes unchanged. 4294967296 is 2^32, out of range,
    // so it gives 0, as do the string "3", the fraction 1.5 and a missing code.
    const std::pair<const char*, int> cases[] = {
        {R"({"code":3})", 3},          {R"({"code":0})", 0},
        {R"({"code":-2})", -2},        {R"({"code":2147483647})", 2147483647},
        {R"({"code":4294967296})", 0}, {R"({"code":"3"})", 0},
        {R"({"code":1.5})", 0},        {"{}", 0},
    };
    for (const auto& [args, expected] : cases) {
        // Cleared for each case, so the comparison with a one-element vector also proves that exit
        // was called exactly once.
        codes.clear();
        std::optional<CommandAnswer> out;
        plugins.call("plugin:process|exit", std::move(json::parse(args)).value(),
                     [&out](CommandAnswer a) { out = std::move(a); });
        ASSERT_TRUE(out && out->ok()) << args;
        EXPECT_EQ(codes, std::vector<int>{expected}) << args;
    }
}

TEST_F(Plugins, TheUpdatersCallsGoToTheUpdaterByName) {
    std::vector<std::string> asked;
    PagePlugins::Hooks h = hooks();
    h.updater = [&asked](const std::string& name, const json::Value& args, std::function<void(CommandAnswer)> reply) {
        const json::Value* rid = args.find("rid");
        // Records the name and, if present, the rid, so one string shows both: {"rid":3} becomes
        // "download_and_install:3", while check without arguments stays "check". The name arrives
        // without its "plugin:updater|" prefix.
        asked.push_back(name + (rid ? ":" + std::to_string(rid->as_uint()) : ""));
        reply(std::string("null"));
    };
    PagePlugins plugins(context_, links_, h);
    for (auto [key, args] :
         {std::pair{"plugin:updater|check", "{}"}, std::pair{"plugin:updater|download_and_install", R"({"rid":3})"}}) {
        std::optional<CommandAnswer> out;
        plugins.call(key, std::move(json::parse(args)).value(), [&out](CommandAnswer a) { out = std::move(a); });
        ASSERT_TRUE(out && out->ok()) << key;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"check", "download_and_install:3"}));
}

TEST_F(Plugins, TheOpenerOpensOnlyItsSchemesAndNeverWithAProgramOfThePagesChoice) {
    EXPECT_TRUE(call("plugin:opener|open_url", R"({"url":"https://example.com/docs"})").ok());
    EXPECT_TRUE(call("plugin:opener|open_url", R"({"url":"mailto:help@quindarex.io"})").ok());
    EXPECT_EQ(call("plugin:opener|open_url", R"({"url":"file:///etc/passwd"})").error(),
              "Not allowed to open url file:///etc/passwd");
    EXPECT_FALSE(call("plugin:opener|open_url", R"({"url":"quindarex://auth/callback"})").ok());
    // An allowed address is still refused once "with" names a program to open it.
    EXPECT_FALSE(call("plugin:opener|open_url", R"({"url":"https://example.com","with":"xterm"})").ok());
    EXPECT_FALSE(call("plugin:opener|open_url", R"({"path":"/"})").ok());
    // Exactly the two accepted addresses, in order: the refused calls were stopped before the
    // opener hook.
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.com/docs", "mailto:help@quindarex.io"}));
}

TEST_F(Plugins, AnOpenerThatFailsRejectsTheCallWithItsOutcome) {
    // The hook still receives the address here; its error text is appended to the message the page
    // gets.
    opener_outcome_ = err("xdg-open failed with exit status 3");
    auto r = call("plugin:opener|open_url", R"({"url":"https://example.com/docs"})");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Failed to open url https://example.com/docs: xdg-open failed with exit status 3");
}

TEST_F(Plugins, TextIsWrittenOnlyToThePathTheSaveDialogReturned) {
    std::string chosen = (home_.path() / "activity.csv").string();
    std::string other = (home_.path() / "other.csv").string();
    auto write = [&](const std::string& path) {
        // Inside the raw string \n is a JSON escape, so the parser turns it into the real line
        // break expected in the file below.
        return call("plugin:fs|write_text_file", R"({"path":")" + path + R"(","contents":"a,b\n1,2\n"})");
    };
    // The path is refused before any dialog has returned it, even though it lies in the test's own
    // home.
    EXPECT_EQ(write(chosen).error(), "forbidden path: " + chosen);
    // Cancelled: nothing becomes writable.
    EXPECT_EQ(call("plugin:dialog|save", R"({"options":{"defaultPath":"activity.csv"}})").value(), "null");
    EXPECT_EQ(suggested_, "activity.csv");
    // From here the dialog hook returns a path, and that answer is what permits the write.
    chosen_ = chosen;
    EXPECT_EQ(call("plugin:dialog|save", R"({"options":{"defaultPath":"activity.csv"}})").value(),
              "\"" + chosen + "\"");
    EXPECT_TRUE(write(chosen).ok());
    std::ifstream in(chosen);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "a,b\n1,2\n");
    // The permission covers the chosen file alone, not its folder: a sibling is refused and not
    // created.
    EXPECT_EQ(write(other).error(), "forbidden path: " + other);
    EXPECT_FALSE(std::filesystem::exists(other));
}

}  // namespace
}  // namespace quindarex
