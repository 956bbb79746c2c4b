#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace quindarex::json {

// One step of the outermost object or array, as the reader meets it.
struct TopLevelStep {
    bool array_element = false;    // the outermost array's first element (key unused)
    std::string_view key;          // a member key of the outermost object
    const Value* value = nullptr;  // null right after the key is read; the member's value once it is read
};

struct ParseOptions {
    // Arrays and objects nested this many levels deep fail with "recursion limit exceeded" (the outermost
    // counts as the first level).
    unsigned max_depth = 128;
    // Lets a caller judge a member the moment it is read: a returned text ends the parse as a failure
    // where the reader stands, before anything behind it is looked at.
    std::function<std::optional<std::string>(const TopLevelStep&)> on_top_level;
};

// A syntax failure: the reader's own message and where it stood.
struct SyntaxError {
    std::string message;
    Position position;
    std::string text() const;  // "{message} at line {line} column {column}"
};

// Reads exactly one JSON value; only JSON whitespace may follow it. Texts follow the usual reader wording:
// "EOF while parsing an object", "expected value", "trailing characters", "recursion limit exceeded", ...
// The failure text carries " at line L column C".
Result<Value> parse(std::string_view text, ParseOptions options = {});

// The 1-based line and the column (bytes since the last line feed) after `offset` bytes of the text, as the
// reader reports them.
Position position_at(std::string_view text, std::size_t offset);

// The value of a JSON number text (already checked for syntax), whatever the process's locale; none when
// it is out of the range of a double. A number too small to represent reads as zero.
std::optional<double> decimal_to_double(std::string_view lex);

// The same, with the failure kept apart from its position. On a "trailing characters" failure `out` holds
// the value read before them.
bool parse_detailed(std::string_view text, Value& out, SyntaxError& error, ParseOptions options = {});

}  // namespace quindarex::json
