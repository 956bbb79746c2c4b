/*
 * Masks secrets in a copy of a log message in two passes. The first takes the keywords one by one
 * and replaces the value after each keyword and separator; the second rebuilds the text and
 * replaces long base58 runs, which catches keys that no keyword announces. Text that matches
 * neither passes through unchanged.
 */
#include <array>

#include "error_log/error_log.hpp"

namespace quindarex::error_log {

namespace {

constexpr std::array<std::string_view, 12> kKeywords = {
    "x-api-key",  "api_key",     "apikey",     "api-key",  "secret",      "password",
    "passphrase", "private_key", "privatekey", "mnemonic", "seed_phrase", "bearer",
};

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters are folded and no length changes, so the offset found is valid in the
// original text.
std::size_t find_ascii_ci(const std::string& text, std::string_view kw, std::size_t from) {
    if (kw.size() > text.size()) return std::string::npos;
    for (std::size_t i = from; i + kw.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < kw.size() && fold(text[i + k]) == fold(kw[k])) ++k;
        if (k == kw.size()) return i;
    }
    return std::string::npos;
}

// The separator's length at p, or 0 when there is none.
std::size_t separator_at(const std::string& t, std::size_t p) {
    if (t.compare(p, 3, "\":\"") == 0) return 3;
    if (t.compare(p, 4, "\": \"") == 0) return 4;
    // Tested before the single colon: in "secret: abc" a separator of length 1 would put the
    // value's start on the space, where it would also end.
    if (t.compare(p, 2, ": ") == 0) return 2;
    if (t[p] == ':' || t[p] == '=') return 1;
    return 0;
}

// Keywords overlap, as "x-api-key" contains "api-key", so a value may be visited twice. The marker
// holds none of the stop characters, so the second visit replaces it with itself.
void redact_keyword(std::string& t, std::string_view kw) {
    constexpr std::string_view kRedacted = "[REDACTED]";
    std::size_t pos = 0;
    while (true) {
        std::size_t at = find_ascii_ci(t, kw, pos);
        if (at == std::string::npos) return;
        std::size_t p = at + kw.size();
        if (p == t.size()) return;
        std::size_t sep = separator_at(t, p);
        if (sep == 0) {
            // From the next character, not from p: "seed_phrase" can begin inside an occurrence of itself
            // ("seed_phraseed_phrase=..."), and that second occurrence carries the value.
            pos = at + 1;
            continue;
        }
        std::size_t start = p + sep;
        if (start == t.size()) return;
        std::size_t end = t.find_first_of("\n \",}", start);
        if (end == std::string::npos) end = t.size();
        if (end > start) {
            t.replace(start, end - start, kRedacted);
            pos = start + kRedacted.size();
        } else {
            // An empty value is left alone; the search still moves past the separator, so the loop
            // ends.
            pos = start;
        }
    }
}

bool is_base58(char c) {
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'H') || (c >= 'J' && c <= 'N') || (c >= 'P' && c <= 'Z') ||
           (c >= 'a' && c <= 'k') || (c >= 'm' && c <= 'z');
}

}  // namespace

std::string scrub(std::string_view message) {
    std::string t(message);
    for (auto kw : kKeywords) redact_keyword(t, kw);

    std::string out;
    out.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        if (!is_base58(t[i])) {
            out += t[i++];
            continue;
        }
        std::size_t j = i;
        while (j < t.size() && is_base58(t[j])) ++j;
        std::size_t run = j - i;
        // Both bounds are inclusive.
        if (run >= 64 && run <= 90) {
            out += "[REDACTED_KEY]";
        } else {
            out.append(t, i, run);
        }
        i = j;
    }
    return out;
}

}  // namespace quindarex::error_log
