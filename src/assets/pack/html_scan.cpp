/*
 * Scans HTML text for style and script elements without building a tree. for_each_element walks
 * the text from left to right, read_start_tag parses each matching tag into offsets, and the
 * callbacks use these offsets to copy or cut the original text. All offsets count from the start
 * of the whole document, so a callback can slice it directly. Style tags receive the nonce
 * placeholder that the serving step replaces, and inline scripts are returned as their exact text.
 */
#include "assets/pack/html_scan.hpp"

#include <cctype>
#include <optional>

#include "assets/nonce_placeholders.hpp"

namespace quindarex::assets {

namespace {

// std::tolower is undefined for negative values other than EOF, so the byte is made unsigned
// first.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Only the text is folded, so word must already be in lower case.
bool matches_at(std::string_view s, std::size_t pos, std::string_view word) {
    if (pos + word.size() > s.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(s[pos + i]) != word[i]) return false;
    }
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Attribute {
    std::string name;
    std::size_t value_begin = 0;  // where the value's text starts, quotes excluded
    std::size_t value_end = 0;
    bool has_value = false;
};

// One start tag: where its attributes lie and where it ends (just past '>').
struct StartTag {
    std::vector<Attribute> attributes;
    std::size_t end = 0;
    // Just past the tag's name, where a new attribute can be inserted.
    std::size_t name_end = 0;
};

// Returns nothing when the text ends before the tag does. For a style tag at offset 0 with
// nonce="ab" as its only attribute, name_end is 6, the value runs from 14 to 16 and end is 18.
std::optional<StartTag> read_start_tag(std::string_view s, std::size_t name_end) {
    StartTag tag;
    tag.name_end = name_end;
    std::size_t i = name_end;
    while (i < s.size()) {
        while (i < s.size() && (is_space(s[i]) || s[i] == '/')) ++i;
        if (i >= s.size()) return std::nullopt;
        if (s[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        Attribute a;
        while (i < s.size() && !is_space(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/') a.name += lower(s[i++]);
        while (i < s.size() && is_space(s[i])) ++i;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && is_space(s[i])) ++i;
            a.has_value = true;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                // Inside quotes only the same quote character ends the value, so a ">" or the
                // other kind of quote may occur in it.
                char q = s[i++];
                a.value_begin = i;
                while (i < s.size() && s[i] != q) ++i;
                if (i >= s.size()) return std::nullopt;
                a.value_end = i++;
            } else {
                a.value_begin = i;
                while (i < s.size() && !is_space(s[i]) && s[i] != '>') ++i;
                a.value_end = i;
            }
        }
        tag.attributes.push_back(std::move(a));
    }
    return std::nullopt;
}

const Attribute* find_attribute(const StartTag& t, std::string_view name) {
    // The first attribute of a name wins, as HTML ignores later duplicates.
    for (const auto& a : t.attributes) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

// Walks the elements named `name` outside comments; calls f(tag start, start tag, content begin, content end).
template <class F>
void for_each_element(std::string_view s, std::string_view name, F&& f) {
    std::string open = "<" + std::string(name);
    std::string close = "</" + std::string(name);
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) return;
        if (s.substr(lt, 4) == "<!--") {
            std::size_t end = s.find("-->", lt + 4);
            if (end == std::string_view::npos) return;
            i = end + 3;
            continue;
        }
        std::size_t after = lt + open.size();
        // The character after the name must end it, so a search for "style" does not stop at a tag
        // named "styled".
        if (!matches_at(s, lt, open) || after >= s.size() ||
            !(is_space(s[after]) || s[after] == '>' || s[after] == '/')) {
            // Moves on by one character only, so a tag that starts soon after this one is still
            // found.
            i = lt + 1;
            continue;
        }
        auto tag = read_start_tag(s, after);
        if (!tag) return;
        std::size_t content_end = tag->end;
        while (content_end < s.size() && !matches_at(s, content_end, close)) ++content_end;
        // An element without a closing tag is not reported and ends the walk; the calls already
        // made stand.
        if (content_end >= s.size()) return;
        f(lt, *tag, tag->end, content_end);
        // Resuming behind the content keeps a "<" inside it from being read as a tag.
        i = content_end + close.size();
    }
}

}  // namespace

std::string with_style_nonces(std::string_view html) {
    std::string out;
    // Everything before this offset is already in out. Elements arrive from left to right, so it
    // never moves back.
    std::size_t copied = 0;
    for_each_element(html, "style", [&](std::size_t, const StartTag& tag, std::size_t, std::size_t) {
        // An empty value counts as a value and is filled in place. A bare nonce without "=" takes
        // the other branch, where the inserted attribute comes first and so wins.
        if (const Attribute* n = find_attribute(tag, "nonce"); n && n->has_value) {
            out.append(html.substr(copied, n->value_begin - copied));
            out.append(kStyleNoncePlaceholder);
            copied = n->value_end;
        } else {
            out.append(html.substr(copied, tag.name_end - copied));
            out.append(" nonce=\"");
            out.append(kStyleNoncePlaceholder);
            out.append("\"");
            copied = tag.name_end;
        }
    });
    // Copies the tail; a page without style elements comes back unchanged.
    out.append(html.substr(copied));
    return out;
}

std::vector<std::string> inline_scripts(std::string_view html) {
    std::vector<std::string> out;
    for_each_element(html, "script", [&](std::size_t, const StartTag& tag, std::size_t begin, std::size_t end) {
        // A script with a src attribute, even one without a value, runs no inline text.
        if (find_attribute(tag, "src")) return;
        // The text is kept byte for byte, blanks and line breaks included, because a policy hash
        // covers exactly that text.
        out.emplace_back(html.substr(begin, end - begin));
    });
    return out;
}

}  // namespace quindarex::assets
