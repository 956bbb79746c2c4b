/*
 * Runs the updater against a local TLS server and real program folders in a temporary home, from
 * the manifest check through download and signature to the swap of the installed folder. The
 * fixture installs version 1.0.5 and serves a signed 1.0.6 package; tests change the server's
 * answers, run the updater, then compare folder snapshots and what the installed program prints.
 * The programs are shell scripts echoing their version, so running one tells which copy is in
 * place. Other tests stop an install midway, go through the page's calls, or run the install and
 * release scripts.
 */
#include "updater/updater.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/json/parse.hpp"
#include "core/runtime/runtime.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/tls_server.hpp"
#include "tests/updater/signing.hpp"
#include "tls/client_config.hpp"
#include "updater/page_service.hpp"

namespace quindarex {
namespace {

namespace fs = std::filesystem;
using test::ScriptedResponse;
using test::SigningKey;

// Waits for a task whose result has no empty state.
template <class T>
Result<T> wait(Runtime& rt, Task<Result<T>> task) {
    // The wrapper puts the result into an optional, which gives it an empty state. The task is a
    // parameter and not a capture, so it is moved into the coroutine's frame and lives as long as
    // the coroutine does.
    auto held = run_blocking(rt.executor(), [](Task<Result<T>> t) -> Task<std::optional<Result<T>>> {
        co_return co_await std::move(t);
    }(std::move(task)));
    return std::move(*held);
}

// A program folder as `make install` lays it out, whose program prints its version.
void make_program(const fs::path& dir, const std::string& version) {
    // echo ends the line, so running the program gives "1.0.5\n" for version 1.0.5, which is what
    // the tests compare with.
    test::write_file(dir / "bin" / "quindarex-app", "#!/bin/sh\necho " + version + "\n");
    // The execute bits are added to whatever mode the file was created with; without them the
    // program could not be run by its path.
    fs::permissions(dir / "bin" / "quindarex-app",
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    test::write_file(dir / "version", version + "\n");
    // This mark and the version file are both needed for the folder to count as an installed copy.
    test::write_file(dir / "installed", "laid out by scripts/install-app\n");
    test::write_file(dir / "share" / "notes.txt", "release " + version);
}

// Packs the contents of dir and not the folder itself, so "bin" and "version" sit at the top of
// the archive. out must lie outside dir, or tar would meet its own output. A failing tar gives an
// empty text.
std::string archive_of(const fs::path& dir, const fs::path& out) {
    std::string cmd = "tar -czf '" + out.string() + "' -C '" + dir.string() + "' .";
    if (std::system(cmd.c_str()) != 0) return {};
    return test::read_file(out);
}

// Every file under a folder with its bytes and mode bits: "unchanged" means equal snapshots.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // The map is ordered by path, so two snapshots compare equal whatever order the directories
    // are read in.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        auto rel = fs::relative(e.path(), dir).string();
        // symlink_status looks at a link itself, not at the file it leads to.
        auto mode = std::to_string(static_cast<unsigned>(e.symlink_status().permissions()));
        // Folders get an entry as well, so an added or missing empty folder shows up.
        out[rel] = mode + ":" + (e.is_regular_file() ? test::read_file(e.path()) : std::string("<dir>"));
    }
    return out;
}

// Runs the program and returns what it prints. Error output is joined in, so a program that is
// missing or cannot start gives a text that matches no version.
std::string run_program(const fs::path& dir) {
    std::string out;
    if (FILE* p = popen(("'" + (dir / "bin" / "quindarex-app").string() + "' 2>&1").c_str(), "r")) {
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The sorted names directly under dir. Names that begin with a dot are listed too, so a hidden
// work folder left by an install would be seen.
std::vector<std::string> entries_of(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Hands the new root back through its parameter and signs the server's certificate with it, so the
// client can be given the same root to trust. The certificate covers both the name and the address
// of the loopback host.
test::TlsIdentity loopback_identity(test::TestCert& root) {
    root = test::make_cert(test::CertOptions::authority("Update Test Root"));
    return {test::make_cert(test::CertOptions::server("updates", {"localhost"}, {"127.0.0.1"}), &root), {}};
}

class UpdaterTest : public ::testing::Test {
protected:
    // loopback_identity writes into root_ while server_ is being constructed. That works only
    // because root_ is declared before server_ and so already exists.
    UpdaterTest() : server_(loopback_identity(root_)) {
        prefix_ = home_.path() / "prefix";
        program_ = prefix_ / "lib" / "quindarex-app";
        make_program(program_, "1.0.5");
        make_program(home_.path() / "new", "1.0.6");
        // The archive's bytes are kept because the signature must cover exactly what the server
        // sends.
        package_ = archive_of(home_.path() / "new", home_.path() / "new.tar.gz");
        tls::ClientConfig c;
        c.anchors_pem = root_.cert_pem;
        // A proxy set in the environment could otherwise take the requests meant for the loopback
        // server.
        c.use_proxy_environment = false;
        c.request_timeout = std::chrono::seconds(10);
        client_ = std::move(tls::make_client(std::move(c))).value();
        // The handler runs on the server's threads, hence the lock. It returns a copy of the
        // stored answer, so a later serve cannot change a response already being sent.
        server_.set_handler([this](const test::RecordedRequest& r) {
            std::lock_guard lk(m_);
            auto it = answers_.find(r.target);
            return it == answers_.end() ? ScriptedResponse::text("not found", 404) : it->second;
        });
        // The manifest holds the package's full address, so it can only be written once the server
        // exists.
        serve_manifest(manifest("1.0.6", key_.sign(package_)));
        serve("/pkg/new.tar.gz", ScriptedResponse::text(package_));
    }

    // The values are pasted into the JSON without escaping. The signature has line breaks, which
    // base64 removes, and it is the form in which the manifest carries it.
    std::string manifest(const std::string& version, const std::string& signature,
                         const std::string& path = "/pkg/new.tar.gz") const {
        return R"({"version":")" + version + R"(","url":")" + server_.url(path) + R"(","signature":")" +
               test::base64_of(signature) + R"(","pub_date":"2026-12-01T00:00:00Z","notes":"Fixes"})";
    }
    // Replaces any earlier answer for the path, starting with the next request.
    void serve(const std::string& path, ScriptedResponse r) {
        std::lock_guard lk(m_);
        answers_[path] = std::move(r);
    }
    void serve_manifest(const std::string& text) {
        serve("/desktop/linux-x86_64/update.json", ScriptedResponse::json(text));
    }

    // Goes through config_from_settings, so the settings text is parsed on the way. The running
    // version is 1.0.5, and an empty dir stands for a copy that was not installed.
    updater::UpdaterConfig config(std::optional<fs::path> dir) const {
        auto c = updater::config_from_settings(R"({"endpoints":[")" + server_.url("/desktop/linux-x86_64/update.json") +
                                                   R"("],"pubkey":")" + key_.public_setting() + "\"}",
                                               "1.0.5", std::move(dir));
        EXPECT_TRUE(c.ok()) << c.error();
        return std::move(c).value();
    }
    // Uses the fixture's own key; a test with another key or a size limit builds its Updater from
    // a config itself.
    updater::Updater updater(std::optional<fs::path> dir) const { return updater::Updater(config(dir), *client_); }

    Runtime rt_{2};
    test::TempHome home_;
    SigningKey key_ = SigningKey::make();
    // What the server answers outlives the server, whose threads read it until they are joined.
    std::mutex m_;
    std::map<std::string, ScriptedResponse> answers_;
    test::TestCert root_;
    test::TlsServer server_;
    std::unique_ptr<tls::HttpClient> client_;
    fs::path prefix_;
    fs::path program_;
    std::string package_;
};

TEST_F(UpdaterTest, ANewerVersionIsOfferedInstalledAndAnswersItsVersion) {
    auto u = updater(program_);
    auto offer = wait(rt_, u.check());
    ASSERT_TRUE(offer.ok()) << offer.error();
    ASSERT_TRUE(offer->has_value());
    EXPECT_EQ((*offer)->version.text, "1.0.6");
    EXPECT_EQ((*offer)->notes, std::optional<std::string>("Fixes"));
    // A check alone must not touch the installed program.
    EXPECT_EQ(run_program(program_), "1.0.5\n");

    auto installed = run_blocking(rt_.executor(), u.install_latest());
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(run_program(program_), "1.0.6\n");
    // Snapshots include mode bits, so the execute permission has to survive packing and unpacking
    // too.
    EXPECT_EQ(snapshot(program_), snapshot(home_.path() / "new"));
    // Nothing of the update is left beside the program folder.
    EXPECT_EQ(entries_of(prefix_ / "lib"), std::vector<std::string>{"quindarex-app"});
    // The feed is asked again before the install: the earlier answer is not reused.
    EXPECT_EQ(server_.request_count(), 3u);
}

TEST_F(UpdaterTest, EveryRefusedUpdateLeavesTheInstalledFolderAsItWas) {
    SigningKey other = SigningKey::make();
    // This package really holds 1.0.4. It is signed correctly and announced as 1.0.6, so only a
    // look at its contents can expose it.
    make_program(home_.path() / "wrong", "1.0.4");
    std::string wrong_version = archive_of(home_.path() / "wrong", home_.path() / "wrong.tar.gz");
    // Has a bin folder and the right version file, but no program in it.
    fs::create_directories(home_.path() / "empty" / "bin");
    test::write_file(home_.path() / "empty" / "version", "1.0.6\n");
    std::string no_program = archive_of(home_.path() / "empty", home_.path() / "empty.tar.gz");
    // A program folder as the build has it, without the installer's mark: once in, it could not update again.
    make_program(home_.path() / "unmarked", "1.0.6");
    fs::remove(home_.path() / "unmarked" / "installed");
    std::string unmarked = archive_of(home_.path() / "unmarked", home_.path() / "unmarked.tar.gz");
    std::string truncated = package_.substr(0, package_.size() / 2);
    ScriptedResponse cut_off;
    // The header promises the whole package, but half of it follows before the connection closes,
    // so the transfer itself fails. The same half sent as a complete response gets as far as the
    // signature check.
    cut_off.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(package_.size()) + "\r\n\r\n" + truncated;
    cut_off.close = true;

    struct Case {
        const char* name;
        std::string manifest;
        // Empty means that the fixture's good 1.0.6 package is served.
        std::optional<ScriptedResponse> package;
        // Zero keeps the limit that the config already has.
        std::size_t limit;
        // Only the start of the message is compared, so a case can leave out the detail that
        // follows the fixed text.
        std::string error;
    };
    const std::string not_valid = "The update's signature is not valid";
    // From the package of another version on, the signature fits the bytes served, so the refusal
    // has to come from the checks after it.
    const std::vector<Case> cases = {
        {"a bad signature", manifest("1.0.6", key_.sign(package_ + "x")), std::nullopt, 0, not_valid},
        {"signed by another key", manifest("1.0.6", other.sign(package_)), std::nullopt, 0,
         "The update is signed with another key than this application trusts"},
        {"a shortened package", manifest("1.0.6", key_.sign(package_)), ScriptedResponse::text(truncated), 0,
         not_valid},
        {"a download that breaks off", manifest("1.0.6", key_.sign(package_)), cut_off, 0,
         "The update could not be downloaded: "},
        {"a package above the limit", manifest("1.0.6", key_.sign(package_)), std::nullopt, package_.size() - 1,
         "The update could not be downloaded: response body larger than the limit of " +
             std::to_string(package_.size() - 1) + " bytes"},
        {"the same version", manifest("1.0.5", key_.sign(package_)), std::nullopt, 0, "No update available"},
        {"an older version", manifest("1.0.4", key_.sign(package_)), std::nullopt, 0, "No update available"},
        {"a manifest that does not parse", "{\"version\": ", std::nullopt, 0,
         "The update manifest could not be read: "},
        {"a manifest without an address", R"({"version":"1.0.6","signature":"AAAA"})", std::nullopt, 0,
         "The update manifest could not be read: \"url\" is missing or not a text"},
        {"a manifest with a bad version", manifest("1.0", key_.sign(package_)), std::nullopt, 0,
         "The update manifest could not be read: Invalid version \"1.0\""},
        {"a package of another version", manifest("1.0.6", key_.sign(wrong_version)),
         ScriptedResponse::text(wrong_version), 0,
         "The update could not be installed: the package holds version 1.0.4 instead of 1.0.6"},
        {"a package without the program", manifest("1.0.6", key_.sign(no_program)), ScriptedResponse::text(no_program),
         0, "The update could not be installed: the package is not a complete program: bin/quindarex-app is missing"},
        {"a package without the installer's mark", manifest("1.0.6", key_.sign(unmarked)),
         ScriptedResponse::text(unmarked), 0,
         "The update could not be installed: the package is not a complete program: the installer's mark is missing"},
        {"a package that is no archive", manifest("1.0.6", key_.sign("not gzip")), ScriptedResponse::text("not gzip"),
         0, "The update could not be installed: tar failed to unpack the package"},
    };
    // Taken once and not renewed in the loop, so each case is measured against the original folder
    // and not against what an earlier case left.
    const auto before = snapshot(program_);
    for (const auto& c : cases) {
        serve_manifest(c.manifest);
        // Both answers are set anew for each case, so a broken package from one cannot make the
        // next one fail for the wrong reason.
        serve("/pkg/new.tar.gz", c.package ? *c.package : ScriptedResponse::text(package_));
        auto cfg = config(program_);
        // A limit of one byte less than the package is the highest one that must still refuse it.
        if (c.limit) cfg.max_package_bytes = c.limit;
        updater::Updater u(std::move(cfg), *client_);
        auto r = run_blocking(rt_.executor(), u.install_latest());
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().substr(0, c.error.size()), c.error) << c.name << ": " << r.error();
        EXPECT_EQ(snapshot(program_), before) << c.name;
        // A refusal has to clear away its work folder as well, or a second entry would stand here.
        EXPECT_EQ(entries_of(prefix_ / "lib"), std::vector<std::string>{"quindarex-app"}) << c.name;
    }
    EXPECT_EQ(run_program(program_), "1.0.5\n");
}

TEST_F(UpdaterTest, AManifestTheServerDoesNotHaveIsAFailedCheck) {
    // An absent manifest must come back as an error; answering that there is no update would hide
    // a feed that does not work.
    serve("/desktop/linux-x86_64/update.json", ScriptedResponse::text("gone", 404));
    auto u = updater(program_);
    auto r = wait(rt_, u.check());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "The update manifest could not be fetched: the server answered 404");
}

TEST_F(UpdaterTest, ADevelopmentBuildAnswersThatUpdatesAreNotAvailable) {
    auto u = updater(std::nullopt);
    auto r = wait(rt_, u.check());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Updates are not available for a development build");
    // The refusal comes before anything is sent, so the server has seen no request.
    EXPECT_EQ(server_.request_count(), 0u);

    // Only the installer's layout, with its mark, is an installed copy: the build folder has a version file too.
    const fs::path build = home_.path() / "build";
    // This folder lacks only the mark and the next one only the version file, so each shows that
    // one of the two is not enough.
    test::write_file(build / "bin" / "quindarex-app", "#!/bin/sh\n");
    test::write_file(build / "version", "1.0.5\n");
    const fs::path marked_only = home_.path() / "marked-only";
    test::write_file(marked_only / "bin" / "quindarex-app", "#!/bin/sh\n");
    test::write_file(marked_only / "installed", "laid out by scripts/install-app\n");
    const struct {
        const char* name;
        fs::path executable;
        // The folder expected for the executable's path, or empty where the copy does not count as
        // installed.
        std::optional<fs::path> dir;
    } layouts[] = {
        {"the installed layout", program_ / "bin" / "quindarex-app", program_},
        {"this very build folder", fs::path(QX_HEADLESS_BIN).parent_path() / "quindarex-app", std::nullopt},
        {"a build folder with its version file", build / "bin" / "quindarex-app", std::nullopt},
        {"a folder with the mark and no version", marked_only / "bin" / "quindarex-app", std::nullopt},
        {"a program outside a bin folder", program_ / "quindarex-app", std::nullopt},
    };
    // Without a version file in the real build folder, its case would pass for want of that file
    // and prove nothing about the mark.
    ASSERT_TRUE(fs::is_regular_file(fs::path(QX_HEADLESS_BIN).parent_path().parent_path() / "version"));
    for (const auto& l : layouts) EXPECT_EQ(updater::installed_program_dir(l.executable), l.dir) << l.name;
}

TEST_F(UpdaterTest, AStopBetweenUnpackingAndTheSwapLeavesTheOldProgramRunnable) {
    const auto before = snapshot(program_);
    // The child holds only the thread that called fork, so it calls install_archive directly
    // instead of going through the runtime.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        updater::InstallSteps steps;
        // Ends the child at once inside the hook, with no destructors or cleanup run, as a killed
        // process would. Status 7 proves that the hook was reached; an install that ended in any
        // other way would give 0.
        steps.before_swap = [] { _exit(7); };
        auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(package_.data()), package_.size());
        (void)updater::install_archive(program_, bytes, "1.0.6", steps);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7);
    // The unpacked folder was there when it stopped; the installed one is untouched.
    EXPECT_TRUE(fs::exists(prefix_ / "lib" / ".quindarex-app.update" / "version"));
    EXPECT_EQ(snapshot(program_), before);
    // The swap had not begun, so the old version must still start.
    EXPECT_EQ(run_program(program_), "1.0.5\n");

    // The next update starts afresh over what the stopped one left.
    auto u = updater(program_);
    auto installed = run_blocking(rt_.executor(), u.install_latest());
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(run_program(program_), "1.0.6\n");
    // The work folder that the stopped install left behind is gone as well.
    EXPECT_EQ(entries_of(prefix_ / "lib"), std::vector<std::string>{"quindarex-app"});
}

TEST_F(UpdaterTest, ThePageInstallsTheOfferItsCheckAnswered) {
    auto u = updater(program_);
    updater::PageService service(u, rt_.executor());
    auto call = [&](const std::string& name, const std::string& args) {
        // The service answers through a callback, and the promise turns that into a plain wait.
        // The callback has to come exactly once: without it get would block forever, and a second
        // set_value would throw.
        std::promise<Result<std::string>> p;
        auto f = p.get_future();
        service.call(name, std::move(json::parse(args)).value(),
                     [&p](Result<std::string> r) { p.set_value(std::move(r)); });
        return f.get();
    };
    auto checked = call("check", "{}");
    ASSERT_TRUE(checked.ok()) << checked.error();
    auto offer = json::parse(*checked);
    ASSERT_TRUE(offer.ok());
    EXPECT_EQ(offer->find("version")->as_string(), "1.0.6");
    EXPECT_EQ(offer->find("currentVersion")->as_string(), "1.0.5");
    EXPECT_EQ(offer->find("date")->as_string(), "2026-12-01T00:00:00Z");
    EXPECT_EQ(offer->find("body")->as_string(), "Fixes");
    // The page names an offer by the number that its check answered, so the install below must
    // send this one back.
    const std::string rid = std::to_string(offer->find("rid")->as_uint());

    // A number that no check gave out must be refused, although a newer version is on offer.
    auto unknown = call("download_and_install", R"({"rid":999})");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "No update available");
    auto installed = call("download_and_install", R"({"rid":)" + rid + "}");
    ASSERT_TRUE(installed.ok()) << installed.error();
    // Success has no value to report, so the page gets JSON null.
    EXPECT_EQ(*installed, "null");
    EXPECT_EQ(run_program(program_), "1.0.6\n");

    // The server now offers nothing newer. For the page's check this is a successful null, whereas
    // install_latest reports it as an error.
    serve_manifest(manifest("1.0.5", key_.sign(package_)));
    auto none = call("check", "{}");
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_EQ(*none, "null");
}

}  // namespace
}  // namespace quindarex

namespace quindarex {
namespace {

// Gives the raw status of std::system, which is 0 only if the command ran and succeeded; the tests
// compare with nothing else.
int shell(const std::string& cmd) { return std::system(cmd.c_str()); }

// A build folder as the release step and `make install` read it: the program and its version file.
fs::path fake_build(const fs::path& dir, const std::string& version) {
    test::write_file(dir / "bin" / "quindarex-app", "#!/bin/sh\necho " + version + "\n");
    fs::permissions(dir / "bin" / "quindarex-app", fs::perms::owner_all, fs::perm_options::add);
    // No installer's mark is written here, so this folder counts as a development build until a
    // script has laid out a copy of it.
    test::write_file(dir / "version", version + "\n");
    return dir;
}

TEST_F(UpdaterTest, MakeInstallLaysOutAnInstalledCopyTheUpdaterRecognises) {
    fs::path build = fake_build(home_.path() / "build-a", "1.0.5");
    fs::path prefix = home_.path() / "installed";
    // The source folder is joined to its neighbours as a string literal at compile time, so
    // QX_SOURCE_DIR must be a quoted macro. The quotes around each path keep spaces from splitting
    // it.
    ASSERT_EQ(
        shell("'" QX_SOURCE_DIR "/scripts/install-app' '" + build.string() + "' '" + prefix.string() + "' >/dev/null"),
        0);
    fs::path command = prefix / "bin" / "quindarex-app";
    EXPECT_EQ(run_program(prefix / "lib" / "quindarex-app"), "1.0.5\n");
    // canonical follows links, and the command in the prefix's bin has to lead into the program
    // folder under lib, where the version and the mark are. The expected path is resolved too,
    // since the temporary folder may itself lie behind a link.
    EXPECT_EQ(updater::installed_program_dir(fs::canonical(command)),
              std::optional<fs::path>(fs::canonical(prefix / "lib" / "quindarex-app")));
    // The build folder it was installed from, with its version file, stays a development build.
    EXPECT_EQ(updater::installed_program_dir(build / "bin" / "quindarex-app"), std::nullopt);
    std::string entry = test::read_file(prefix / "share" / "applications" / "quindarex.desktop");
    // The desktop replaces %u with the address being opened, which is how a link of the scheme
    // below reaches the program. The path is quoted, as a prefix may contain spaces.
    EXPECT_NE(entry.find("Exec=\"" + command.string() + "\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/quindarex;"), std::string::npos);
    // The entry's icon is the app's mark, where the desktop's icon theme looks for it.
    EXPECT_NE(entry.find("\nIcon=quindarex\n"), std::string::npos) << entry;
    // Compared byte for byte, so an icon that was not copied from the frontend's current one
    // fails.
    EXPECT_EQ(test::read_file(prefix / "share" / "icons" / "hicolor" / "512x512" / "apps" / "quindarex.png"),
              test::read_file(fs::path(QX_SOURCE_DIR) / "frontend" / "public" / "icon.png"));
    // Installing again replaces the folder whole.
    fake_build(build, "1.0.7");
    ASSERT_EQ(
        shell("'" QX_SOURCE_DIR "/scripts/install-app' '" + build.string() + "' '" + prefix.string() + "' >/dev/null"),
        0);
    EXPECT_EQ(run_program(prefix / "lib" / "quindarex-app"), "1.0.7\n");
    // The replaced folder must not stay behind under another name.
    EXPECT_EQ(entries_of(prefix / "lib"), std::vector<std::string>{"quindarex-app"});
}

// The release step, with a key the signing tool makes now, produces what the updater installs.
TEST_F(UpdaterTest, TheReleaseStepsPackageAndManifestInstall) {
    if (shell("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
    fs::path keys = home_.path() / "keys";
    fs::create_directories(keys);
    // The key has no password, so the release script can sign without anyone at the prompt.
    ASSERT_EQ(shell("minisign -G -W -p '" + (keys / "key.pub").string() + "' -s '" + (keys / "key.sec").string() +
                    "' >/dev/null 2>&1"),
              0);
    fs::path build = fake_build(home_.path() / "build-b", "1.0.6");
    fs::path out = home_.path() / "release";
    // The script takes the build folder, the secret key, the address where the package will be
    // found and the output folder. That address must match the path served below, since the
    // updater downloads from the one in the manifest.
    ASSERT_EQ(
        shell("'" QX_SOURCE_DIR "/scripts/release-update' '" + build.string() + "' '" + (keys / "key.sec").string() +
              "' '" + server_.url("/pkg/quindarex-app-1.0.6.tar.gz") + "' '" + out.string() + "' >/dev/null"),
        0);
    // The script's own files are served unchanged, so its signature and manifest are tested as
    // they are written.
    serve_manifest(test::read_file(out / "update.json"));
    serve("/pkg/quindarex-app-1.0.6.tar.gz",
          ScriptedResponse::text(test::read_file(out / "quindarex-app-1.0.6.tar.gz")));

    std::string pub = test::read_file(keys / "key.pub");
    // Built by hand because the fixture's config carries the fixture's key, while this package is
    // signed with the key in key.pub.
    auto cfg = updater::config_from_settings(R"({"endpoints":[")" + server_.url("/desktop/linux-x86_64/update.json") +
                                                 R"("],"pubkey":")" + test::base64_of(pub) + "\"}",
                                             "1.0.5", program_);
    ASSERT_TRUE(cfg.ok()) << cfg.error();
    updater::Updater u(std::move(cfg).value(), *client_);
    auto installed = run_blocking(rt_.executor(), u.install_latest());
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(run_program(program_), "1.0.6\n");
    // The release's package is laid out as the installer lays it out: the new copy updates itself in turn.
    EXPECT_EQ(updater::installed_program_dir(program_ / "bin" / "quindarex-app"), std::optional<fs::path>(program_));

    // The test's own key is not the one the release used: the same manifest is refused under it.
    make_program(program_, "1.0.5");
    // The Updater is a temporary that lives to the end of the full expression, and run_blocking
    // returns before that.
    auto refused = run_blocking(rt_.executor(), updater(program_).install_latest());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "The update is signed with another key than this application trusts");
    EXPECT_EQ(run_program(program_), "1.0.5\n");
}

}  // namespace
}  // namespace quindarex
