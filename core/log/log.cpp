/*
 * Formats diagnostic events as single lines and writes them to standard error when their level
 * reaches the threshold. event asks enabled first, so a suppressed event costs no formatting.
 * Parsing the setting and printing a line share level_name, so the accepted words are the printed
 * ones.
 */
#include "core/log/log.hpp"

#include <cstdio>
#include <cstdlib>

namespace quindarex::log {

namespace {

// The match is exact and case-sensitive: "DEBUG" falls through to warn. A null text, as getenv
// gives for an unset variable, does too.
Level parse_level(const char* text) {
    if (!text) return Level::warn;
    std::string_view t(text);
    for (Level l : {Level::trace, Level::debug, Level::info, Level::warn, Level::error, Level::off}) {
        if (t == level_name(l)) return l;
    }
    return Level::warn;
}

void append_quoted(std::string& out, std::string_view v) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : v) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            // An escaped line feed keeps the event on one line.
            out += "\\n";
        } else if (u < 0x20 || u == 0x7F) {
            // Other control bytes become two hex digits, 0x1b giving \x1b. Bytes from 0x80 up pass
            // unchanged, which leaves UTF-8 text whole.
            out += "\\x";
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::trace:
            return "trace";
        case Level::debug:
            return "debug";
        case Level::info:
            return "info";
        case Level::warn:
            return "warn";
        case Level::error:
            return "error";
        case Level::off:
            return "off";
    }
    return "off";
}

Level threshold() {
    // A local static is initialised once even with concurrent first calls; later changes to the
    // environment have no effect.
    static const Level level = parse_level(std::getenv("QUINDAREX_LOG"));
    return level;
}

// Relies on the declared order of Level, trace lowest. Without the first test an event at level
// off would pass when the threshold is off too.
bool enabled(Level level) { return level != Level::off && level >= threshold(); }

std::string format_event(Level level, std::string_view name, std::initializer_list<Field> fields) {
    std::string line(level_name(level));
    line += " event=";
    line += name;
    for (const auto& [k, v] : fields) {
        line.push_back(' ');
        line += k;
        line.push_back('=');
        append_quoted(line, v);
    }
    return line;
}

void event(Level level, std::string_view name, std::initializer_list<Field> fields) {
    if (!enabled(level)) return;
    std::string line = format_event(level, name, fields);
    line.push_back('\n');
    // One write per line, so lines of concurrent tasks do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quindarex::log
