#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quindarex::log {

enum class Level { trace, debug, info, warn, error, off };

// The threshold from QUINDAREX_LOG ("trace", "debug", "info", "warn", "error", "off"), read once; "warn" when
// unset or unknown.
Level threshold();
bool enabled(Level level);
// "warn" for Level::warn and so on.
std::string_view level_name(Level level);

using Field = std::pair<std::string_view, std::string_view>;

// One diagnostic line on standard error: the level, `event=<name>` and each field as key="value" with quotes,
// backslashes and control characters escaped. Callers never pass secrets; frame texts go at trace level only.
void event(Level level, std::string_view name, std::initializer_list<Field> fields = {});

// The line that event() writes, without the trailing line feed.
std::string format_event(Level level, std::string_view name, std::initializer_list<Field> fields);

}  // namespace quindarex::log
