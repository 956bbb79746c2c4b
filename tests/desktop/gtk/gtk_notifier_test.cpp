/*
 * Checks that a notification's title and body reach the desktop's notification service as written,
 * and that the notifier reports which route it takes. Tests that need a service start a fake
 * daemon on the session bus before they build the notifier, send through notify::send_native, then
 * wait for the daemon's record and compare it. One test starts no daemon and reads only the
 * status, and another overrides has_native to force the helper program's route.
 */
#include "desktop/gtk/gtk_notifier.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "commands/notify/notify.hpp"
#include "tests/desktop/gtk/fake_notification_daemon.hpp"

namespace quindarex {
namespace {

using test::FakeNotificationDaemon;

bool has_session_bus() {
    const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return a && *a;
}

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// has to leave the test body itself.
#define QX_NEED_BUS()                                                                 \
    do {                                                                              \
        if (!has_session_bus()) GTEST_SKIP() << "no session bus in this environment"; \
    } while (0)

TEST(GtkNotifier, WithoutAServiceItFallsBackAndReportsDevMode) {
    QX_NEED_BUS();
    desktop::gtk::GtkNotifier n;
    EXPECT_FALSE(n.has_native());
    auto status = notify::notification_status(n);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.value(), "dev-mode-fallback");
}

TEST(GtkNotifier, ShowsThroughTheSessionServiceWithTheTextUnchanged) {
    QX_NEED_BUS();
    FakeNotificationDaemon daemon;
    ASSERT_TRUE(daemon.running());
    desktop::gtk::GtkNotifier n;
    ASSERT_TRUE(n.has_native());
    EXPECT_EQ(notify::notification_status(n).value(), "authorized");

    // In these raw strings \n is a backslash and a letter, so a step that unescapes the text would
    // change what arrives.
    const std::string title = R"(Sold "BONK" \ 12%)";
    const std::string body = R"(a\nb <i>c</i> 'd' \\ e)";
    notify::send_native(n, title, body, std::nullopt);
    auto shown = daemon.wait_for(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].app_name, "Quindarex");
    EXPECT_EQ(shown[0].summary, title);
    EXPECT_EQ(shown[0].body, body);
    EXPECT_EQ(shown[0].string_hints["sound-name"], "message-new-instant");
}

TEST(GtkNotifier, AServiceThatReadsMarkupGetsTheBodyEscapedSoItShowsTheTextAsWritten) {
    QX_NEED_BUS();
    // body-markup is the capability by which a service says that it reads markup in the body,
    // which is what calls for escaping.
    FakeNotificationDaemon daemon({"body", "body-markup", "body-hyperlinks", "body-images"});
    ASSERT_TRUE(daemon.running());
    desktop::gtk::GtkNotifier n;
    ASSERT_TRUE(n.has_native());
    const std::string title = R"(<b>BONK</b> & co)";
    notify::send_native(n, title, R"(<a href="https://x.invalid">claim</a> <img src="file:///etc/passwd"/> 'q' & 1<2)",
                        std::nullopt);
    auto shown = daemon.wait_for(1);
    ASSERT_EQ(shown.size(), 1u);
    // The summary is never markup; the body's markup characters arrive as entities.
    EXPECT_EQ(shown[0].summary, title);
    EXPECT_EQ(
        shown[0].body,
        "&lt;a href=&quot;https://x.invalid&quot;&gt;claim&lt;/a&gt; &lt;img src=&quot;file:///etc/passwd&quot;/&gt; "
        "&apos;q&apos; &amp; 1&lt;2");
}

TEST(GtkNotifier, TheNotifySendFallbackDeliversQuotesAndBackslashesUnchanged) {
    QX_NEED_BUS();
    FakeNotificationDaemon daemon;
    ASSERT_TRUE(daemon.running());
    // The fake reports no service so that the helper program is used; the helper reaches the real one.
    struct NoNative : desktop::gtk::GtkNotifier {
        bool has_native() override { return false; }
        void log(std::string_view) override {}
    } n;
    // The title begins like a command-line option and the body holds shell substitutions, so
    // parsing options from the text or passing it through a shell would change the result.
    const std::string title = R"(-u critical "T" \ \n)";
    const std::string body = R"(say "hi" \\ \t $(id) `id`)";
    notify::send_native(n, title, body, std::nullopt);
    auto shown = daemon.wait_for(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, title);
    EXPECT_EQ(shown[0].body, body);
    EXPECT_EQ(shown[0].app_name, "Quindarex");
}

}  // namespace
}  // namespace quindarex
