/*
 * Sends desktop notifications with an optional sound, through the platform's native service when
 * there is one and through notify-send otherwise. A custom sound is resolved to a file in a
 * resources directory and played by an external player, apart from the notification itself.
 * Problems with sounds and posting are logged, not returned, so callers of send_native learn
 * nothing of them. The native callbacks keep a plain pointer to the notifier, which must therefore
 * outlive them.
 */
#include "commands/notify/notify.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace quindarex::notify {

namespace {

constexpr std::string_view kDefaultSoundEvent = "message-new-instant";
constexpr int kSearchDepth = 10;

// The error_code overload keeps exists from throwing on a file system error; such a path counts as
// absent.
bool path_exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

}  // namespace

bool is_default_sound(std::string_view name) { return name == "default"; }

bool is_safe_sound_name(std::string_view name) {
    if (name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
    // end before it. Without separators a name stays a single path component.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Any dot counts as an extension: "ping" becomes "ping.caf", while "ping.wav" stays as it is.
std::string sound_file_name(std::string_view name) {
    if (name.find('.') != std::string_view::npos) return std::string(name);
    return std::string(name) + ".caf";
}

std::string notification_identifier(std::chrono::system_clock::time_point now) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // A clock set before 1970 gives "quindarex-0" rather than a negative number.
    return "quindarex-" + std::to_string(ms < 0 ? 0 : ms);
}

// notify-send expands backslash escapes in the body, so the \n in C:\new would become a line
// break; doubled, the backslash is shown as typed.
std::string escape_for_notify_send(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Looks in the resource directory first, then in "resources" beside the executable and beside each
// parent. From /a/b/bin the walk tries /a/b/bin/resources, /a/b/resources, /a/resources and
// /resources.
std::optional<std::filesystem::path> find_sound_file(platform::Notifier& n, std::string_view file_name) {
    if (auto res = n.resource_dir()) {
        auto a = *res / file_name;
        if (path_exists(a)) return a;
    }
    auto exe = n.executable_dir();
    if (!exe) return std::nullopt;
    auto b = *exe / "resources" / file_name;
    if (path_exists(b)) return b;
    auto dir = *exe;
    // The first round repeats the executable's own directory, so ten rounds reach at most nine
    // levels above it.
    for (int i = 0; i < kSearchDepth; ++i) {
        auto c = dir / "resources" / file_name;
        if (path_exists(c)) return c;
        auto parent = dir.parent_path();
        // The root is its own parent, and a relative path runs out to an empty one; either ends
        // the walk early.
        if (parent == dir || parent.empty()) break;
        dir = parent;
    }
    return std::nullopt;
}

void play_sound_file(platform::Notifier& n, std::string_view name) {
    // Checked before the name is joined to any directory.
    if (!is_safe_sound_name(name)) {
        n.log("[quindarex] refused sound name: " + std::string(name) + "\n");
        return;
    }
    std::string file = sound_file_name(name);
    auto path = find_sound_file(n, file);
    if (!path) {
        n.log("[quindarex] sound file not found: " + file + "\n");
        return;
    }
    // The PulseAudio player first, then the PipeWire one; a desktop has at least one of them.
    for (const char* player : {"paplay", "pw-play"}) {
        // The first player that starts ends the loop, so the sound is not played twice.
        if (n.spawn({player, path->string()}).ok()) return;
    }
}

void send_native(platform::Notifier& n, std::string_view title, std::string_view body,
                 std::optional<std::string_view> sound) {
    // No sound and "default" are treated alike; only another name starts a player.
    bool custom_sound = sound && !is_default_sound(*sound);
    if (n.has_native()) {
        if (custom_sound) play_sound_file(n, *sound);
        platform::NativeNotification note;
        note.identifier = notification_identifier(std::chrono::system_clock::now());
        note.title = std::string(title);
        note.body = std::string(body);
        // A refused name drops only the sound: the notification is still posted, without a sound
        // file.
        if (custom_sound && is_safe_sound_name(*sound)) note.sound_file = sound_file_name(*sound);
        platform::Notifier* np = &n;
        n.post(std::move(note), [np](Result<void> r) {
            if (!r.ok()) np->log("[quindarex] failed to send notification: " + r.error() + "\n");
        });
        return;
    }
    n.log("[quindarex] no notification service, falling back to notify-send: " + std::string(title) + "\n");
    std::vector<std::string> argv{"notify-send", "--app-name=Quindarex"};
    if (custom_sound) {
        play_sound_file(n, *sound);
    } else {
        // The hint is added only when no custom sound was asked for, so the two do not play
        // together.
        argv.push_back("--hint=string:sound-name:" + std::string(kDefaultSoundEvent));
    }
    // "--" ends the options, so a title that starts with "-" stays a title.
    argv.push_back("--");
    argv.push_back(std::string(title));
    argv.push_back(escape_for_notify_send(body));
    (void)n.spawn(argv);
}

void request_notification_auth(platform::Notifier& n) {
    if (!n.has_native()) return;
    platform::Notifier* np = &n;
    n.request_authorization([np](Result<bool> r) {
        if (!r.ok()) {
            np->log("[quindarex] notification auth error: " + r.error() + "\n");
        } else {
            np->log(std::string("[quindarex] notification auth granted: ") + (r.value() ? "true" : "false") + "\n");
        }
    });
}

std::string status_text(int code) {
    switch (code) {
        case 0:
            return "not-determined";
        case 1:
            return "denied";
        case 2:
            return "authorized";
        case 3:
            return "provisional";
        default:
            return "unknown";
    }
}

Result<std::string> notification_status(platform::Notifier& n, std::chrono::milliseconds timeout) {
    if (!n.has_native()) return std::string("dev-mode-fallback");
    struct Slot {
        std::mutex m;
        std::condition_variable cv;
        std::optional<int> code;
    };
    // Shared with the callback, because an answer may come after the timeout, when this function
    // has already returned.
    auto slot = std::make_shared<Slot>();
    n.authorization_status([slot](int code) {
        std::lock_guard lk(slot->m);
        // Only the first answer is kept.
        if (!slot->code) slot->code = code;
        slot->cv.notify_all();
    });
    std::unique_lock lk(slot->m);
    // The predicate covers an answer that came before the wait began, as well as spurious
    // wake-ups.
    if (!slot->cv.wait_for(lk, timeout, [&] { return slot->code.has_value(); })) {
        return err("Timeout getting notification status");
    }
    return status_text(*slot->code);
}

}  // namespace quindarex::notify
