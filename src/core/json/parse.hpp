#pragma once

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace quindarex::json {

struct ParseOptions {
    // Arrays and objects nested this deep fail with "recursion limit exceeded" (the outermost counts as 1).
    unsigned max_depth = 128;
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

// The same, with the failure kept apart from its position.
bool parse_detailed(std::string_view text, Value& out, SyntaxError& error, ParseOptions options = {});

}  // namespace quindarex::json
