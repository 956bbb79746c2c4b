#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quindarex::updater {

// A semantic version: major.minor.patch, an optional pre-release after "-" and build data after "+".
struct Version {
    unsigned long major = 0;
    unsigned long minor = 0;
    unsigned long patch = 0;
    std::vector<std::string> pre;  // the dot-separated pre-release identifiers
    std::string text;              // as parsed

    static Result<Version> parse(std::string_view s);
};

// Precedence: negative, 0 or positive. Build data is ignored; a pre-release ranks below its release, and
// pre-release identifiers compare numerically when both are numbers, else by their bytes, numbers first.
int compare(const Version& a, const Version& b);

}  // namespace quindarex::updater
