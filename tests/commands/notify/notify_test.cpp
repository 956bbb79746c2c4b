/*
 * Checks desktop notifications from the sound helpers up to the commands, using a headless
 * notifier that records posts, spawned programs and log lines. A notification goes to the native
 * service if there is one and otherwise to notify-send; a named sound is looked up on disk and
 * played by a separate program in both cases. Trouble while showing is logged and still answers
 * null, whereas bad arguments and an unanswered status query are errors. Slow notifiers then show
 * that waiting for the service holds up neither other commands nor the setup.
 */
#include "commands/notify/notify.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "core/json/parse.hpp"
#include "core/runtime/runtime.hpp"
#include "desktop/headless/headless_services.hpp"
#include "framework/dispatcher.hpp"
#include "startup/startup.hpp"
#include "tests/support/dispatch_call.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessNotifier;
using Argv = std::vector<std::string>;

// The backend with the headless platform, driven through the dispatcher as the page would drive it.
class NotifyCommands : public ::testing::Test {
protected:
    // Each member is built from the ones before it: platform_ comes from services_, and the
    // dispatcher holds the address of platform_ and the executor of rt_. Changing the declaration
    // order would hand out members that are not yet constructed.
    NotifyCommands()
        : services_([](std::string_view, const std::string&) {}),
          platform_(services_.services()),
          dispatcher_(CommandContext{make_shared_state(AppConfig{}), &platform_, rt_.executor()},
                      build_command_table()) {}

    CommandAnswer call(const std::string& name, const std::string& args_json) {
        return test::dispatch_and_wait(dispatcher_, name, args_json);
    }

    HeadlessNotifier& notifier() { return services_.notifier(); }

    test::TempHome home_;
    Runtime rt_{2};
    platform::HeadlessServices services_;
    PlatformServices platform_;
    Dispatcher dispatcher_;
};

// The tests need the file to exist, not to be playable, so four bytes will do. Missing parent
// folders are created on the way.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "RIFF";
}

TEST(SoundNames, FileNamesFollowTheDotRule) {
    struct Case {
        std::string name, file;
    } cases[] = {{"ping", "ping.caf"}, {"alert.aiff", "alert.aiff"}, {"Default", "Default.caf"}, {"", ".caf"}};
    // A name without a dot gets ".caf" added, and one with a dot is taken as a complete file name.
    // The empty name follows the same rule and becomes ".caf".
    for (const auto& c : cases) {
        EXPECT_EQ(notify::sound_file_name(c.name), c.file) << c.name;
        EXPECT_TRUE(notify::is_safe_sound_name(c.name)) << c.name;
    }
    // The comparison is case-sensitive, so "Default" is an ordinary name that leads to
    // Default.caf.
    EXPECT_TRUE(notify::is_default_sound("default"));
    EXPECT_FALSE(notify::is_default_sound("Default"));
}

TEST(SoundNames, NamesThatCouldLeaveTheResourcesFolderAreRefused) {
    // Both kinds of slash, the two dot folders and an embedded NUL are refused. The last string
    // needs its explicit length of 3, or it would end at the NUL and be just "a".
    for (std::string bad : {std::string("../../x"), std::string("a/b"), std::string("/etc/passwd"), std::string("a\\b"),
                            std::string("."), std::string(".."), std::string("a\0b", 3)}) {
        EXPECT_FALSE(notify::is_safe_sound_name(bad)) << bad;
    }
    // Two leading dots alone are no reason to refuse: without a separator, "..caf" is an ordinary
    // file name.
    EXPECT_TRUE(notify::is_safe_sound_name("..caf"));
}

TEST(SoundFiles, SearchOrderAndTheTenFolderWalk) {
    test::TempHome home;
    fs::path root = home.path() / "tree";
    fs::path exe = root;
    // Twelve nested folders leave room for a file eleven levels up that is still inside the
    // temporary tree.
    for (int i = 0; i < 12; ++i) exe /= "d" + std::to_string(i);
    fs::create_directories(exe);
    HeadlessNotifier n;
    n.set_executable_dir(exe);

    // Three folders above the executable's folder: found by the walk.
    fs::path three_up = exe.parent_path().parent_path().parent_path() / "resources" / "ping.caf";
    touch(three_up);
    EXPECT_EQ(notify::find_sound_file(n, "ping.caf"), three_up);

    // Eleven folders above: beyond the walk.
    fs::path eleven_up = exe;
    for (int i = 0; i < 11; ++i) eleven_up = eleven_up.parent_path();
    touch(eleven_up / "resources" / "far.caf");
    EXPECT_EQ(notify::find_sound_file(n, "far.caf"), std::nullopt);

    // Beside the executable wins over the walk; the bundled resources win over both.
    touch(exe / "resources" / "ping.caf");
    EXPECT_EQ(notify::find_sound_file(n, "ping.caf"), exe / "resources" / "ping.caf");
    touch(root / "bundle" / "ping.caf");
    n.set_resource_dir(root / "bundle");
    // In the bundled folder the file is looked for directly, without the "resources" subfolder
    // used beside the executable and during the walk.
    EXPECT_EQ(notify::find_sound_file(n, "ping.caf"), root / "bundle" / "ping.caf");
}

TEST(SoundFiles, PlayersAreTriedInOrderWithTheFileAsTheirOneArgument) {
    test::TempHome home;
    fs::path exe = home.path() / "bin";
    touch(exe / "resources" / "ping.caf");
    std::string path = (exe / "resources" / "ping.caf").string();

    HeadlessNotifier n;
    n.set_executable_dir(exe);
    notify::play_sound_file(n, "ping");
    // The first player that starts ends the search, so a single program is recorded.
    EXPECT_EQ(n.spawned(), (std::vector<Argv>{{"paplay", path}}));

    HeadlessNotifier no_pulse;
    no_pulse.set_executable_dir(exe);
    no_pulse.set_missing_program("paplay");
    notify::play_sound_file(no_pulse, "ping");
    // The failed attempt is recorded too, which makes the order visible: paplay first, then
    // pw-play with the same path.
    EXPECT_EQ(no_pulse.spawned(), (std::vector<Argv>{{"paplay", path}, {"pw-play", path}}));

    HeadlessNotifier missing;
    missing.set_executable_dir(exe);
    notify::play_sound_file(missing, "absent");
    EXPECT_TRUE(missing.spawned().empty());
    // The log names the file that was searched for, with its added extension, and no player is
    // tried.
    EXPECT_EQ(missing.log_lines(), (std::vector<std::string>{"[quindarex] sound file not found: absent.caf\n"}));
}

TEST(Escaping, BackslashesAreDoubledAndNothingElseChanges) {
    // These are raw strings, so the backslashes count as they stand: the one before n becomes two,
    // and the pair becomes four. Quotes are left alone.
    EXPECT_EQ(notify::escape_for_notify_send(R"(say "hi" \n \\ end)"), R"(say "hi" \\n \\\\ end)");
    EXPECT_EQ(notify::escape_for_notify_send("plain 'text' $(x) `y`"), "plain 'text' $(x) `y`");
}

TEST(Identifier, MillisecondsSinceTheEpoch) {
    using namespace std::chrono;
    EXPECT_EQ(notify::notification_identifier(system_clock::time_point(milliseconds(1712345678901))),
              "quindarex-1712345678901");
    // A time before the epoch gives 0 instead of a negative number.
    EXPECT_EQ(notify::notification_identifier(system_clock::time_point(milliseconds(-5))), "quindarex-0");
}

TEST_F(NotifyCommands, NativeNotificationWithANamedSoundPlaysItAndAsksForTheFile) {
    fs::path exe = home_.path() / "bin";
    touch(exe / "resources" / "ping.caf");
    notifier().set_native(true);
    notifier().set_executable_dir(exe);

    // The unknown member "extra" is ignored and does not make the call fail.
    auto a = call("send_notification", R"({"title":"Sold","body":"+2.5 SOL","sound":"ping","extra":1})");
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a.value(), "null");
    auto posted = notifier().posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, "Sold");
    EXPECT_EQ(posted[0].body, "+2.5 SOL");
    EXPECT_EQ(posted[0].sound_file, std::optional<std::string>("ping.caf"));
    EXPECT_TRUE(std::regex_match(posted[0].identifier, std::regex("quindarex-[0-9]{13,}")));
    // The file is played by a separate program even though the service was given its name as well.
    EXPECT_EQ(notifier().spawned(), (std::vector<Argv>{{"paplay", (exe / "resources" / "ping.caf").string()}}));
}

TEST_F(NotifyCommands, DefaultOrNoSoundStartsNoPlayer) {
    notifier().set_native(true);
    ASSERT_TRUE(call("send_notification", R"({"title":"a","body":"b","sound":"default"})").ok());
    ASSERT_TRUE(call("send_notification", R"({"title":"a","body":"b","sound":null})").ok());
    ASSERT_TRUE(call("send_notification", R"({"title":"a","body":"b"})").ok());
    auto posted = notifier().posted();
    ASSERT_EQ(posted.size(), 3u);
    // "default", null and a missing sound come to the same thing: no file is named in the post and
    // nothing is searched for, so the log stays empty too.
    for (const auto& p : posted) EXPECT_EQ(p.sound_file, std::nullopt);
    EXPECT_TRUE(notifier().spawned().empty());
    EXPECT_TRUE(notifier().log_lines().empty());
}

TEST_F(NotifyCommands, ARefusedServiceIsLoggedAndStillAnswersNull) {
    notifier().set_native(true);
    notifier().set_post_error("org.freedesktop.DBus.Error.ServiceUnknown");
    auto a = call("send_notification", R"({"title":"a","body":"b"})");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value(), "null");
    // The service's refusal reaches the log but not the caller, who gets the same null as for a
    // notification that was shown.
    EXPECT_EQ(notifier().log_lines(),
              (std::vector<std::string>{
                  "[quindarex] failed to send notification: org.freedesktop.DBus.Error.ServiceUnknown\n"}));
}

TEST_F(NotifyCommands, FallbackRunsNotifySendWithAnArgumentVector) {
    // No native service is set, so the fallback runs. The title starts like an option and the body
    // contains shell syntax, to show that both arrive as plain text.
    auto a = call("send_notification", R"({"title":"-u critical \"T\" \\","body":"say \"hi\" \\n; rm -rf ~"})");
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(notifier().posted().empty());
    // The "--" ends the options, so the title "-u critical ..." is not read as one. Each text is a
    // single argument and no shell splits it at the semicolon. The body has its backslash doubled,
    // while the title is passed on unchanged.
    EXPECT_EQ(notifier().spawned(),
              (std::vector<Argv>{{"notify-send", "--app-name=Quindarex", "--hint=string:sound-name:message-new-instant",
                                  "--", R"(-u critical "T" \)", R"(say "hi" \\n; rm -rf ~)"}}));
    EXPECT_EQ(notifier().log_lines(),
              (std::vector<std::string>{
                  "[quindarex] no notification service, falling back to notify-send: -u critical \"T\" \\\n"}));
}

TEST_F(NotifyCommands, FallbackWithANamedSoundPlaysTheFileAndDropsTheSoundHint) {
    fs::path exe = home_.path() / "bin";
    touch(exe / "resources" / "alert.aiff");
    notifier().set_executable_dir(exe);
    ASSERT_TRUE(call("send_notification", R"({"title":"t","body":"b","sound":"alert.aiff"})").ok());
    // The sound is started before the notification. The sound hint is left out here, because
    // notify-send would otherwise ask for a second sound on top of the file.
    EXPECT_EQ(notifier().spawned(), (std::vector<Argv>{{"paplay", (exe / "resources" / "alert.aiff").string()},
                                                       {"notify-send", "--app-name=Quindarex", "--", "t", "b"}}));
}

TEST_F(NotifyCommands, ASoundNameThatWalksOutIsRefused) {
    fs::path exe = home_.path() / "a" / "b" / "bin";
    fs::create_directories(exe);
    touch(home_.path() / "a" / "x");
    // This path resolves to a/b/x, exactly where "../../x" leads from the resources folder. The
    // target therefore exists, and a refusal cannot be confused with a file that was not found.
    touch(exe / "resources" / ".." / ".." / "x");
    notifier().set_native(true);
    notifier().set_executable_dir(exe);
    for (std::string sound : {"../../x", "..", "sub/../../x"}) {
        auto a = call("send_notification", R"({"title":"t","body":"b","sound":")" + sound + R"("})");
        ASSERT_TRUE(a.ok());
        EXPECT_EQ(a.value(), "null");
    }
    EXPECT_TRUE(notifier().spawned().empty());
    auto posted = notifier().posted();
    ASSERT_EQ(posted.size(), 3u);
    // The refusal costs the sound, not the notification: all three are posted without a file name.
    for (const auto& p : posted) EXPECT_EQ(p.sound_file, std::nullopt);
    auto log = notifier().log_lines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "[quindarex] refused sound name: ../../x\n");
}

TEST_F(NotifyCommands, MissingOrMistypedArgumentsAreRejectedBeforeAnythingIsShown) {
    auto no_body = call("send_notification", R"({"title":"t"})");
    ASSERT_FALSE(no_body.ok());
    // The error must name both the missing argument and the command, so the caller can tell what
    // to correct.
    EXPECT_NE(no_body.error().find("`body`"), std::string::npos) << no_body.error();
    EXPECT_NE(no_body.error().find("send_notification"), std::string::npos);
    EXPECT_FALSE(call("send_notification", R"({"title":1,"body":"b"})").ok());
    EXPECT_FALSE(call("send_notification", R"({"title":"t","body":"b","sound":7})").ok());
    EXPECT_TRUE(notifier().posted().empty());
    EXPECT_TRUE(notifier().spawned().empty());
}

TEST_F(NotifyCommands, StatusTextsForEveryCode) {
    // Without a native service the status is a fixed text, and no code is asked for.
    EXPECT_EQ(call("get_notification_status", "{}").value(), "\"dev-mode-fallback\"");
    notifier().set_native(true);
    // Codes 0 to 3 have their own texts. The values 4 and -1, just outside that range on either
    // side, both become "unknown".
    std::pair<int, std::string> cases[] = {{0, "not-determined"}, {1, "denied"},  {2, "authorized"},
                                           {3, "provisional"},    {4, "unknown"}, {-1, "unknown"}};
    for (const auto& [code, text] : cases) {
        notifier().set_status(code);
        auto a = call("get_notification_status", "{}");
        ASSERT_TRUE(a.ok());
        EXPECT_EQ(a.value(), "\"" + text + "\"") << code;
    }
}

TEST_F(NotifyCommands, AServiceThatNeverAnswersTimesOutAfterTwoSeconds) {
    notifier().set_native(true);
    // A status of nullopt stands for a service that does not reply.
    notifier().set_status(std::nullopt);
    auto start = std::chrono::steady_clock::now();
    auto a = call("get_notification_status", "{}");
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), "Timeout getting notification status");
    // The lower bound sits a little under two seconds to allow for timer tolerance. The upper one
    // is wide, so a busy machine does not fail the test.
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::seconds(10));
}

// A service that takes its time: its probe waits as a bus call to a hung service would.
class SlowNotifier : public HeadlessNotifier {
public:
    bool has_native() override {
        // Longer than the one second the quick command is allowed below. If this wait took place
        // on the single worker, get_config would need about 1.5 seconds and the test would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return HeadlessNotifier::has_native();
    }
};

// The waits of the notification commands happen off the runtime: with a single worker, another command still
// answers at once.
TEST(NotifyWaits, NoRuntimeWorkerWaitsForTheNotificationService) {
    test::TempHome home;
    Runtime rt(1);
    SlowNotifier slow;
    slow.set_native(true);
    slow.set_status(std::nullopt);
    PlatformServices ps;
    ps.notifier = &slow;
    Dispatcher d(CommandContext{make_shared_state(AppConfig{}), &ps, rt.executor()}, build_command_table());
    // Dispatches without waiting and returns a future for the answer. The promise is shared with
    // the callback because the answer can arrive after this lambda has returned.
    auto start = [&d](const std::string& name, const std::string& args) {
        auto p = std::make_shared<std::promise<CommandAnswer>>();
        auto f = p->get_future();
        EXPECT_TRUE(d.dispatch(CommandCall{name, json::parse(args).value()},
                               [p](CommandAnswer a) { p->set_value(std::move(a)); }));
        return f;
    };
    for (const char* slow_call : {"get_notification_status", "send_notification"}) {
        // Both commands get the same arguments; the status command has no use for them and ignores
        // them.
        auto waiting = start(slow_call, R"({"title":"t","body":"b"})");
        auto t0 = std::chrono::steady_clock::now();
        auto quick = start("get_config", "{}").get();
        EXPECT_TRUE(quick.ok());
        // The slow command was dispatched first and is still in its wait, so a prompt answer here
        // means the worker was free.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000)) << slow_call;
        auto a = waiting.get();
        if (std::string(slow_call) == "get_notification_status") {
            ASSERT_FALSE(a.ok());
            EXPECT_EQ(a.error(), "Timeout getting notification status");
        } else {
            ASSERT_TRUE(a.ok());
            EXPECT_EQ(a.value(), "null");
            // The status query before it posts nothing, so the one post comes from this send.
            EXPECT_EQ(slow.posted().size(), 1u);
        }
    }
}

TEST(Authorization, AskedOnlyWhenTheServiceExistsAndTheAnswerIsLogged) {
    HeadlessNotifier absent;
    notify::request_notification_auth(absent);
    // Without a service there is nobody to ask, so no request is made.
    EXPECT_EQ(absent.authorization_requests(), 0);

    HeadlessNotifier granted;
    granted.set_native(true);
    notify::request_notification_auth(granted);
    EXPECT_EQ(granted.log_lines(), (std::vector<std::string>{"[quindarex] notification auth granted: true\n"}));

    HeadlessNotifier failing;
    failing.set_native(true);
    // An error is logged with its text, in a line of its own kind, and is not reported as
    // "granted: false".
    failing.set_authorization_answer(Result<bool>(err("no bus")));
    notify::request_notification_auth(failing);
    EXPECT_EQ(failing.log_lines(), (std::vector<std::string>{"[quindarex] notification auth error: no bus\n"}));
}

// Asking whether the service answers can take a while (a service that starts on demand); the window's setup does not
// wait for it, and the question is still asked once.
TEST(Authorization, TheSetupRoutineAsksOnceWithoutWaitingForTheService) {
    struct SlowService : platform::HeadlessNotifier {
        std::promise<void> answer;
        // Initialised from the promise, which must therefore be declared before it. A shared
        // future can be waited on more than once, so has_native() may be called repeatedly.
        std::shared_future<void> answered = answer.get_future().share();
        bool has_native() override {
            answered.wait();
            return true;
        }
    };
    test::TempHome home;
    Runtime rt(1);
    platform::HeadlessServices services([](std::string_view, const std::string&) {});
    SlowService slow;
    PlatformServices ps = services.services();
    ps.notifier = &slow;
    // The setup runs on a thread of its own, so that a setup that does wait for the service shows
    // up as a timeout below and not as a hanging test.
    auto setup = std::async(std::launch::async, [&] { return run_setup(ps, rt.executor(), false); });
    const bool returned = setup.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Released before the result is checked and whatever it is: a setup still waiting could not
    // finish otherwise, and the future from std::async would block in its destructor.
    slow.answer.set_value();
    EXPECT_TRUE(returned) << "the setup waited for the notification service";
    ASSERT_TRUE(setup.get().ok());
    // The runtime's one thread runs what was posted in order: once this runs, the question has been asked.
    run_blocking(rt.executor(), []() -> Task<void> { co_return; }());
    EXPECT_EQ(slow.authorization_requests(), 1);
    EXPECT_EQ(slow.log_lines(), (std::vector<std::string>{"[quindarex] notification auth granted: true\n"}));
}

}  // namespace
}  // namespace quindarex
