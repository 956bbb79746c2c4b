// What the scrubber hands back holds no key-sized base58 run and no value behind a secret-bearing keyword
// other than the redaction mark.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "error_log/error_log.hpp"
#include "fuzz/check.hpp"

using quindarex::fuzz::check;

namespace {

constexpr std::array<std::string_view, 12> kKeywords = {
    "x-api-key",  "api_key",     "apikey",     "api-key",  "secret",      "password",
    "passphrase", "private_key", "privatekey", "mnemonic", "seed_phrase", "bearer",
};

bool is_base58(char c) {
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'H') || (c >= 'J' && c <= 'N') || (c >= 'P' && c <= 'Z') ||
           (c >= 'a' && c <= 'k') || (c >= 'm' && c <= 'z');
}

// The indexing has no bounds check, so the caller must keep at + keyword.size() within text. Only
// text is folded: keywords must be lower case.
bool same_folded(std::string_view text, std::size_t at, std::string_view keyword) {
    for (std::size_t k = 0; k < keyword.size(); ++k) {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[k]) return false;
    }
    return true;
}

// Zero means no separator. ": " is tried before the bare ':', or the value in "secret: x" would
// start at the space and look empty. p may equal t.size(), but substr throws beyond it.
std::size_t separator_length(std::string_view t, std::size_t p) {
    if (t.substr(p).starts_with("\":\"")) return 3;
    if (t.substr(p).starts_with("\": \"")) return 4;
    if (t.substr(p).starts_with(": ")) return 2;
    return p < t.size() && (t[p] == ':' || t[p] == '=') ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    std::string out = quindarex::error_log::scrub(quindarex::fuzz::as_text(data, size));

    for (std::size_t i = 0; i < out.size();) {
        std::size_t j = i;
        while (j < out.size() && is_base58(out[j])) ++j;
        // Runs are measured whole: 64 to 90 characters fail, 91 pass.
        check(j - i < 64 || j - i > 90, "a key-sized base58 run is left", out);
        // An empty run must still advance by one, or the loop would never end.
        i = j == i ? i + 1 : j;
    }

    std::string_view t = out;
    for (auto keyword : kKeywords) {
        // Matches need no word boundary, so "mysecret=" counts as well.
        for (std::size_t at = 0; at + keyword.size() <= t.size(); ++at) {
            if (!same_folded(t, at, keyword)) continue;
            std::size_t p = at + keyword.size();
            std::size_t sep = separator_length(t, p);
            if (sep == 0) continue;
            std::size_t start = p + sep;
            // In "api_key=abc," start is 8 and end 11, giving "abc"; with no delimiter, min turns
            // npos into the text's end.
            std::size_t end = std::min(t.find_first_of("\n \",}", start), t.size());
            std::string_view value = t.substr(start, end - start);
            check(value.empty() || value == "[REDACTED]", "a value behind a keyword is left", out);
        }
    }
    return 0;
}
