/*
 * Answers a URL from the embedded store with a body, a content type and, for documents, a content
 * security policy. serve_request reduces the URL to a path, tries a short list of keys in order
 * and takes the first one the store holds. For a document it swaps the nonce placeholders in the
 * body for fresh numbers, then writes those same numbers and the page's hashes into the policy.
 * The body and the policy therefore belong together and cannot be reused separately.
 */
#include "assets/serve.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "assets/nonce_placeholders.hpp"
#include "core/encoding/utf8.hpp"

namespace quindarex::assets {

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// substr clamps to the length of s, so an input shorter than the prefix simply compares unequal.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::optional<std::string_view> signature_type(std::string_view b) {
    struct Sig {
        std::string_view magic;
        std::string_view type;
    };
    // Magics that contain a zero byte need an explicit length, since a view built from a plain
    // literal ends at the first zero. The wasm literal is split because the hex escape would
    // otherwise take the "a" of "asm" as another digit.
    static constexpr std::array<Sig, 7> kSigs{{
        {std::string_view("\x89PNG\r\n\x1a\n", 8), "image/png"},
        {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
        {std::string_view("\xff\xd8\xff", 3), "image/jpeg"},
        {"GIF8", "image/gif"},
        {"wOF2", "font/woff2"},
        {"wOFF", "font/woff"},
        {std::string_view("\x00"
                          "asm",
                          4),
         "application/wasm"},
    }};
    for (const auto& s : kSigs) {
        if (starts_with(b, s.magic)) return s.type;
    }
    // Bytes 4 to 7 of a RIFF file hold its size, so the format name is compared at offset 8. The
    // length check comes first because substr throws when the offset lies past the end.
    if (b.size() >= 12 && starts_with(b, "RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
    return std::nullopt;
}

// Looks for the dot only after the last slash, so "/v1.2/readme" has no extension rather than
// "2/readme". The match is case-sensitive.
std::string_view extension_type(std::string_view key) {
    std::size_t slash = key.rfind('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    struct Row {
        std::string_view ext;
        std::string_view type;
    };
    static constexpr std::array<Row, 16> kRows{{
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"csv", "text/csv"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"mp4", "video/mp4"},
        {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"},
        {"txt", "text/plain"},
        {"xml", "application/xml"},
    }};
    for (const auto& r : kRows) {
        if (r.ext == ext) return r.type;
    }
    // An unknown file is served as bytes: read as a page, a stray file could run script under the page's origin.
    return "application/octet-stream";
}

// The types a web view renders as a document, and so the ones that must carry the policy.
bool is_document_type(std::string_view type) {
    return type == "text/html" || type == "image/svg+xml" || type == "application/xml" || type == "text/xml" ||
           type == "application/xhtml+xml";
}

struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

// Splits at semicolons, then at spaces: the first word of a part is the directive's name and the
// rest are its sources, in their given order. Empty parts, as after a trailing semicolon, are
// dropped. Since a part is trimmed and not empty, each directive gets a name.
std::vector<Directive> split_policy(std::string_view policy) {
    std::vector<Directive> out;
    while (!policy.empty()) {
        std::size_t semi = policy.find(';');
        std::string_view part = trim(policy.substr(0, semi));
        policy = semi == std::string_view::npos ? std::string_view() : policy.substr(semi + 1);
        if (part.empty()) continue;
        Directive d;
        std::size_t pos = 0;
        bool first = true;
        while (pos < part.size()) {
            while (pos < part.size() && part[pos] == ' ') ++pos;
            std::size_t end = part.find(' ', pos);
            if (end == std::string_view::npos) end = part.size();
            if (end > pos) {
                std::string word(part.substr(pos, end - pos));
                if (first) {
                    d.name = std::move(word);
                    first = false;
                } else {
                    d.sources.push_back(std::move(word));
                }
            }
            pos = end;
        }
        out.push_back(std::move(d));
    }
    return out;
}

void extend_directive(std::vector<Directive>& policy, std::string_view name, const std::vector<std::string>& nonces,
                      const std::vector<std::string_view>& hashes) {
    // With nothing to add, the directive must not be created: an explicit script-src or style-src
    // replaces the default-src fallback and would change what the page may load.
    if (nonces.empty() && hashes.empty()) return;
    // Takes the first directive of that name, which is the one browsers apply when a name is
    // repeated.
    auto it = std::find_if(policy.begin(), policy.end(), [&](const Directive& d) { return d.name == name; });
    if (it == policy.end()) {
        policy.push_back(Directive{std::string(name), {}});
        it = policy.end() - 1;
    }
    // A newly created directive no longer inherits from default-src, so without 'self' the page's
    // own files would be blocked.
    if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
        it->sources.push_back("'self'");
    }
    // Nonces arrive as bare numbers and are wrapped here, while hash sources are added as they
    // stand, because the packer already stores them with their quotes.
    for (const auto& n : nonces) it->sources.push_back("'nonce-" + n + "'");
    for (auto h : hashes) it->sources.emplace_back(h);
}

// Replaces every occurrence of the placeholder by a fresh nonce; answers the nonces in page order.
std::vector<std::string> fill_nonces(std::string& page, std::string_view placeholder, const NonceSource& nonces) {
    std::vector<std::string> used;
    std::size_t pos = 0;
    while ((pos = page.find(placeholder, pos)) != std::string::npos) {
        std::string n = std::to_string(nonces());
        page.replace(pos, placeholder.size(), n);
        // Continues behind the inserted number, so the search never rereads replaced text.
        pos += n.size();
        used.push_back(std::move(n));
    }
    return used;
}

}  // namespace

std::uint64_t secure_random_u64() {
    std::uint64_t v = 0;
    randombytes_buf(&v, sizeof v);
    return v;
}

// Cuts the query and fragment off before any decoding, so an encoded "?" stays part of the path. A
// URL without "://", with another host or without a path gives an empty string, which
// normalise_path turns into "index.html". The host must match exactly, and a port would count as
// part of it.
std::string request_path(std::string_view url) {
    std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return "";
    std::string_view rest = url.substr(sep + 3);
    std::size_t host_end = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, host_end);
    if (host != kServingHost) return "";
    if (host_end == std::string_view::npos) return "";
    std::string_view path = rest.substr(host_end);
    return std::string(path.substr(0, path.find_first_of("?#")));
}

// Drops one trailing slash before decoding and one leading slash after it, so "/docs/" becomes
// "docs" and "/" becomes "index.html". An encoded slash at the end is therefore kept.
std::string normalise_path(std::string_view path) {
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = utf8_lossy(percent_decode(path));
    if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
    if (decoded.empty()) return "index.html";
    return decoded;
}

// The .svg check comes first because SVG is text and has no entry among the signatures. After that
// the content outranks the name: PNG bytes under a .txt key are served as image/png.
std::string content_type(std::string_view key, std::string_view bytes) {
    if (ends_with(key, ".svg")) return "image/svg+xml";
    if (auto t = signature_type(bytes)) return std::string(*t);
    return std::string(extension_type(key));
}

// Rebuilds the policy with single spaces and "; " between directives. For "default-src 'self'",
// one script nonce "7" and no hashes, the result is "default-src 'self'; script-src 'self'
// 'nonce-7'", with no style-src added.
std::string extend_policy(std::string_view policy, std::span<const HashRecord> hashes,
                          const std::vector<std::string>& script_nonces, const std::vector<std::string>& style_nonces) {
    std::vector<Directive> directives = split_policy(policy);
    std::vector<std::string_view> script_hashes;
    std::vector<std::string_view> style_hashes;
    for (const auto& h : hashes) {
        (h.kind == HashRecord::Kind::Script ? script_hashes : style_hashes).push_back(h.source);
    }
    extend_directive(directives, "script-src", script_nonces, script_hashes);
    extend_directive(directives, "style-src", style_nonces, style_hashes);
    std::string out;
    for (const auto& d : directives) {
        if (!out.empty()) out += "; ";
        out += d.name;
        for (const auto& s : d.sources) {
            out += ' ';
            out += s;
        }
    }
    return out;
}

ServedAsset serve_request(const EmbeddedAssetStore& store, std::string_view url, std::string_view policy,
                          const NonceSource& nonces) {
    // For the path "docs" the keys tried are "/docs", "/docs.html", "/docs/index.html" and
    // "/index.html".
    const std::string path = normalise_path(request_path(url));
    // The fallbacks let the interface's routes and extension-less links reach their pages.
    const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
    for (const auto& candidate : candidates) {
        std::string key = "/" + candidate;
        std::optional<std::string> bytes = store.get(key);
        if (!bytes) continue;
        ServedAsset out;
        out.content_type = content_type(key, *bytes);
        out.body = std::move(*bytes);
        if (is_document_type(out.content_type)) {
            // Hashes are looked up under the key that matched, not the requested path, since a
            // fallback may have supplied another page.
            std::vector<HashRecord> hashes = store.csp_hashes(key);
            // Both fills must run before extend_policy, which needs the nonces they return.
            auto script_nonces = fill_nonces(out.body, kScriptNoncePlaceholder, nonces);
            auto style_nonces = fill_nonces(out.body, kStyleNoncePlaceholder, nonces);
            out.content_security_policy = extend_policy(policy, hashes, script_nonces, style_nonces);
        }
        return out;
    }
    // Reached only when even "/index.html" yields nothing. The message repeats text from the URL,
    // and text/plain keeps markup in it from being rendered.
    ServedAsset missing;
    missing.status = 500;
    missing.content_type = "text/plain";
    missing.body = "asset not found: " + path;
    return missing;
}

}  // namespace quindarex::assets
