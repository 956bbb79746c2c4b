#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "updater/version.hpp"

namespace quindarex::updater {

// What the update feed offers: one JSON object with the version, the package's HTTPS address, the package's
// minisign signature (the signature file's text, base64 encoded) and optionally the release date and notes.
struct Manifest {
    Version version;
    std::string url;
    std::string signature;  // the decoded signature text
    std::optional<std::string> pub_date;
    std::optional<std::string> notes;
};

Result<Manifest> parse_manifest(std::string_view text);

}  // namespace quindarex::updater
