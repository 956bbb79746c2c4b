#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/notifier.hpp"

namespace quindarex::notify {

inline constexpr std::chrono::milliseconds kStatusTimeout{2000};

// The sound name that asks for the system's default notification sound (exact, case-sensitive).
bool is_default_sound(std::string_view name);
// A sound name comes from the page: one that could leave the resources folder is refused.
bool is_safe_sound_name(std::string_view name);
// A name containing "." is a file name as it is; any other name means "{name}.caf".
std::string sound_file_name(std::string_view name);
// "quindarex-{ms}" with the milliseconds since the Unix epoch, 0 before it.
std::string notification_identifier(std::chrono::system_clock::time_point now);
// notify-send reads its body (not its summary) with C-style backslash escapes; doubling each backslash keeps the
// body as given.
std::string escape_for_notify_send(std::string_view text);
// The first existing sound file: bundled resources, then "resources" beside the executable, then a walk upwards.
std::optional<std::filesystem::path> find_sound_file(platform::Notifier& n, std::string_view file_name);

void play_sound_file(platform::Notifier& n, std::string_view name);
void send_native(platform::Notifier& n, std::string_view title, std::string_view body,
                 std::optional<std::string_view> sound);
void request_notification_auth(platform::Notifier& n);

// The interface's text for an authorization status code.
std::string status_text(int code);
// The status text, "dev-mode-fallback" without the service, or the timeout error when it does not answer in time.
Result<std::string> notification_status(platform::Notifier& n, std::chrono::milliseconds timeout = kStatusTimeout);

}  // namespace quindarex::notify
