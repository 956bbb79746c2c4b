/*
 * Turns the update feed's JSON text into a Manifest, or into an error that says what did not fit.
 * The version, the package address and the signature are required and are checked in that order,
 * the first problem ending the parse, while the date and the notes may be absent. The signature is
 * merely decoded here; verify() later holds it against the downloaded package.
 */
#include "updater/manifest.hpp"

#include "core/encoding/base64.hpp"
#include "core/json/parse.hpp"

namespace quindarex::updater {

namespace {

Error unreadable(const std::string& why) { return err("The update manifest could not be read: " + why); }

// An empty string counts as missing, so a successful result is never empty.
Result<std::string> required_text(const json::Value& v, std::string_view key) {
    const json::Value* m = v.find(key);
    if (!m || !m->is_string() || m->as_string().empty()) {
        return unreadable("\"" + std::string(key) + "\" is missing or not a text");
    }
    return m->as_string();
}

// A value of another type, such as a number, is treated as absent, so an odd date or note does not
// reject the manifest.
std::optional<std::string> optional_text(const json::Value& v, std::string_view key) {
    const json::Value* m = v.find(key);
    if (!m || !m->is_string()) return std::nullopt;
    return m->as_string();
}

}  // namespace

Result<Manifest> parse_manifest(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed.ok()) return unreadable(parsed.error());
    if (!parsed->is_object()) return unreadable("not a JSON object");
    Manifest m;
    auto version = required_text(*parsed, "version");
    // required_text() has already worded the error; passing it through unreadable() again would
    // repeat the prefix.
    if (!version.ok()) return std::move(version).take_error();
    auto v = Version::parse(*version);
    if (!v.ok()) return unreadable(v.error());
    m.version = std::move(v).value();
    auto url = required_text(*parsed, "url");
    if (!url.ok()) return std::move(url).take_error();
    // The package travels only over the verified HTTPS client; the signature check comes on top of that.
    if (url->rfind("https://", 0) != 0) return unreadable("the package address is not an https:// URL");
    m.url = std::move(url).value();
    auto signature = required_text(*parsed, "signature");
    if (!signature.ok()) return std::move(signature).take_error();
    // This removes the outer base64 layer around the whole signature text. Its second and fourth
    // lines are base64 again, and verify() decodes those.
    auto decoded = base64_decode(*signature);
    if (!decoded.ok()) return unreadable("the signature is not base64: " + decoded.error());
    m.signature.assign(decoded->begin(), decoded->end());
    m.pub_date = optional_text(*parsed, "pub_date");
    m.notes = optional_text(*parsed, "notes");
    return m;
}

}  // namespace quindarex::updater
