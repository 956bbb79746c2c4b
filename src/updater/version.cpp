/*
 * Parses and orders versions by the rules of Semantic Versioning. parse() cuts the text from the
 * right, first the build metadata after "+", then the pre-release after "-", and requires exactly
 * three numbers in what remains. compare() relies on what parse() has checked, above all that
 * numeric identifiers have no leading zeros. Build metadata is kept in `text` but has no part in
 * the order, so two versions can compare equal and still differ in text.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <charconv>

namespace quindarex::updater {

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Empty pieces are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// The callers' checks depend on this to reject stray dots.
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t dot = s.find('.', from);
        out.push_back(s.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
        if (dot == std::string_view::npos) return out;
        from = dot + 1;
    }
}

bool number(std::string_view s, unsigned long& out) {
    // Leading zeros are not allowed, so that each version has one spelling.
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
    // The digits are already checked, so what can still fail here is a number too large for
    // unsigned long.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int compare_identifier(const std::string& a, const std::string& b) {
    bool an = all_digits(a);
    bool bn = all_digits(b);
    if (an && bn) {
        // Without leading zeros the longer number is the larger one, so "9" comes before "10"
        // without any conversion, and no length can overflow. At equal length, text order is
        // number order.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    // A numeric identifier ranks below one with letters or hyphens, so "1" comes before "alpha".
    if (an != bn) return an ? -1 : 1;
    return a.compare(b);
}

}  // namespace

Result<Version> Version::parse(std::string_view s) {
    auto invalid = [&] { return err("Invalid version \"" + std::string(s) + "\""); };
    Version v;
    v.text = std::string(s);
    std::string_view core = s;
    // The "+" is cut first because metadata may itself contain a hyphen: "1.0.0+a-b" is a release,
    // not a pre-release.
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        for (auto id : split_dots(core.substr(plus + 1))) {
            if (!identifier_chars(id)) return invalid();
        }
        core = core.substr(0, plus);
    }
    // The first hyphen starts the pre-release and later ones belong to it, so "1.0.0-rc-1" has the
    // single identifier "rc-1".
    if (auto minus = core.find('-'); minus != std::string_view::npos) {
        for (auto id : split_dots(core.substr(minus + 1))) {
            if (!identifier_chars(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return invalid();
            v.pre.emplace_back(id);
        }
        core = core.substr(0, minus);
    }
    auto parts = split_dots(core);
    if (parts.size() != 3 || !number(parts[0], v.major) || !number(parts[1], v.minor) || !number(parts[2], v.patch)) {
        return invalid();
    }
    return v;
}

int compare(const Version& a, const Version& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    // A release ranks above its own pre-releases: 1.0.0 comes after 1.0.0-rc.1. Two releases with
    // the same numbers are equal.
    if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
    for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        if (int c = compare_identifier(a.pre[i], b.pre[i]); c != 0) return c < 0 ? -1 : 1;
    }
    // When all shared identifiers are equal, the longer list is the later version: 1.0.0-alpha
    // comes before 1.0.0-alpha.1.
    if (a.pre.size() == b.pre.size()) return 0;
    return a.pre.size() < b.pre.size() ? -1 : 1;
}

}  // namespace quindarex::updater
