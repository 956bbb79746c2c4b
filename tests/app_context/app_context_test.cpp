/*
 * Checks the record the application is built from and the rules that decide what a web page may
 * ask of the host. The first tests build a context, compare its settings with literal values,
 * decode the update key and sample pixels of the window icon. The later ones ask the shared grant
 * table about command keys, window labels and URLs, and a dialog scope about paths. Refused URLs
 * are compared by their error text too, so a change of wording fails here.
 */
#include "app_context/app_context.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "app_context/grants.hpp"
#include "startup/startup.hpp"

namespace quindarex {
namespace {

TEST(AppContextRecord, HoldsTheIdentityTheWindowAndThePluginSettings) {
    assets::EmbeddedAssetStore store;
    AppContext c = build_context_on_thread(store);
    EXPECT_EQ(c.assets, &store);
    EXPECT_EQ(c.config.product_name, "Quindarex");
    EXPECT_EQ(c.config.identifier, "io.quindarex.Quindarex");
    EXPECT_EQ(c.config.version.text(), "1.0.5");
    EXPECT_FALSE(c.config.global_script_api);
    ASSERT_EQ(c.config.windows.size(), 1u);
    const WindowConfig& w = c.config.main_window();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "");
    EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1100u, 700u));
    EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(900u, 600u));
    EXPECT_FALSE(w.max_width || w.max_height || w.center);
    EXPECT_TRUE(w.transparent && w.decorations && w.resizable);
    EXPECT_EQ(c.package.name, "Quindarex");
    EXPECT_EQ(c.package.description, "Quindarex Desktop App");
    EXPECT_EQ(c.package.package_name, "quindarex-app");
    EXPECT_EQ(c.config.security.content_security_policy, content_security_policy());
    ASSERT_EQ(c.config.plugins.size(), 2u);
    EXPECT_EQ(c.config.plugins[0].first, "deep-link");
    EXPECT_EQ(c.config.plugins[0].second, R"({"desktop":{"schemes":["quindarex"]}})");
    EXPECT_EQ(c.config.plugins[1].first, "updater");
    EXPECT_NE(c.config.plugins[1].second.find(
                  R"("endpoints":["https://download.quindarex.io/desktop/linux-x86_64/update.json"])"),
              std::string::npos);
    EXPECT_EQ(c.permissions, &GrantTable::standard());
}

TEST(AppContextRecord, TheUpdateKeyIsATwoLineMinisignPublicKey) {
    std::string json = build_context_on_thread().config.plugins[1].second;
    // The 10 is the length of the searched text, six letters, three quotes and a colon, so the
    // position is the key's first character; the key runs to the next quote.
    std::size_t at = json.find("\"pubkey\":\"") + 10;
    std::string key = json.substr(at, json.find('"', at) - at);
    // Base64 turns three bytes into four characters, so 152 characters without padding give 152 /
    // 4 * 3 = 114 bytes.
    ASSERT_EQ(key.size(), 152u);
    unsigned char text[200];
    std::size_t len = 0;
    // With no characters to ignore and no end pointer, libsodium fails the call unless the whole
    // text is valid base64.
    ASSERT_EQ(sodium_base642bin(text, sizeof text, key.data(), key.size(), nullptr, &len, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    ASSERT_EQ(len, 114u);
    std::string t(reinterpret_cast<char*>(text), len);
    // The first line fills positions 0 to 55. The key line starts at 57 and leaves 114 - 57 = 57
    // bytes: 56 base64 characters and the closing newline.
    EXPECT_EQ(t.find('\n'), 56u);
    EXPECT_EQ(t.rfind("untrusted comment: ", 0), 0u);
    EXPECT_EQ(t.back(), '\n');
    EXPECT_EQ(t.substr(57, 2), "RW");  // base64 of the Ed25519 tag "Ed"
}

TEST(AppContextRecord, TheWindowIconIsADarkRoundedSquareWithAGreenLine) {
    WindowIcon icon = default_window_icon();
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Pixels take four bytes and rows start at y = 0, so px(16, 2) points at byte (2 * 32 + 16) *
    // 4 = 320. The pointer is good only while the icon lives.
    auto px = [&](int x, int y) { return &icon.rgba[(y * 32 + x) * 4]; };
    EXPECT_EQ(px(0, 0)[3], 0);     // rounded corner
    EXPECT_EQ(px(16, 2)[3], 255);  // inside
    EXPECT_LT(px(3, 16)[0], 40);   // near-black grey
    const unsigned char* line = px(6, 23);
    // The sum is an int, so a high red value cannot wrap around and make the comparison pass.
    EXPECT_GT(line[1], line[0] + 80);  // green
    const unsigned char* top = px(27, 7);
    EXPECT_GT(top[0], 200);  // white at the upper end
    EXPECT_EQ(default_window_icon().rgba, icon.rgba);
}

TEST(Grants, EveryGrantedKeyPassesFromMainOnlyAndOnlyFromTheLocalPage) {
    const GrantTable& t = GrantTable::standard();
    EXPECT_EQ(t.grants().size(), 116u);
    EXPECT_TRUE(t.denied().empty());
    for (const auto& [key, grants] : t.grants()) {
        EXPECT_TRUE(decide_call(t, key, "main", PageContext::Local).ok()) << key;
        EXPECT_FALSE(decide_call(t, key, "other", PageContext::Local).ok()) << key;
        EXPECT_FALSE(decide_call(t, key, "main", PageContext::Remote).ok()) << key;
        // A label that merely starts with the granted one must fail, which rules out prefix
        // matching.
        EXPECT_FALSE(decide_call(t, key, "mainx", PageContext::Local).ok()) << key;
    }
    EXPECT_EQ(t.grants().at("plugin:event|listen").size(), 3u);
    EXPECT_EQ(t.grants().at("plugin:fs|write_text_file").size(), 2u);
}

TEST(Grants, TheDecisionForEachKindOfCall) {
    const GrantTable& t = GrantTable::standard();
    // Keys that begin with plugin: need a grant for that exact command, so set_size and close are
    // refused although start_dragging passes. Names without the prefix pass in these rows, even
    // from another label or for an unknown command.
    struct Case {
        const char* key;
        const char* label;
        bool allowed;
    } cases[] = {
        {"plugin:dialog|save", "main", true},
        {"plugin:window|start_dragging", "main", true},
        {"plugin:deep-link|get_current", "main", true},
        {"plugin:dialog|save", "settings", false},
        {"plugin:window|set_size", "main", false},
        {"plugin:window|close", "main", false},
        {"plugin:fs|read_text_file", "main", false},
        {"plugin:opener|open_path", "main", false},
        {"plugin:deep-link|register", "main", false},
        {"plugin:log|log", "main", false},
        {"plugin:", "main", false},
        {"load_config", "main", true},
        {"get_config", "anything", true},
        {"unknown_command", "main", true},
    };
    for (const auto& c : cases) {
        auto r = decide_call(t, c.key, c.label, PageContext::Local);
        EXPECT_EQ(r.ok(), c.allowed) << c.key << " from " << c.label;
        if (!r.ok()) {
            EXPECT_NE(r.error().find(c.key), std::string::npos) << r.error();
        }
    }
    EXPECT_EQ(decide_call(t, "plugin:window|set_size", "main", PageContext::Local).error(),
              "plugin:window|set_size not allowed: no permission grants it");
}

TEST(Grants, TheOpenerTakesWebMailAndPhoneURLsOnly) {
    const GrantTable& t = GrantTable::standard();
    for (const char* u :
         {"https://example.com/a?b=c", "http://localhost:1/", "mailto:help@quindarex.io", "tel:+4930123"}) {
        EXPECT_TRUE(opener_allows(t, u).ok()) << u;
    }
    for (const char* u : {"file:///etc/passwd", "quindarex://auth/callback?code=1", "javascript:alert(1)", "ftp://x",
                          "HTTPS://example.com", "smb://host/share", "", "https:/x", "/usr/bin/xterm", "-e"}) {
        auto r = opener_allows(t, u);
        EXPECT_FALSE(r.ok()) << u;
        if (!r.ok()) {
            EXPECT_EQ(r.error(), std::string("Not allowed to open url ") + u);
        }
    }
    // Allowed schemes, but text that bends what the opened program reads, or a mail link that attaches a file.
    struct Refused {
        // A std::string, because one row holds a NUL: its 21 characters are the 20 of the address
        // and the NUL, where a C string would stop short.
        std::string url;
        const char* error;
    } refused[] = {
        {"https://example.com/a b", "Not allowed to open url with blanks or control characters"},
        {"https://example.com/\n--new-window", "Not allowed to open url with blanks or control characters"},
        {"https://example.com/\t", "Not allowed to open url with blanks or control characters"},
        {std::string("https://example.com/\0x", 21), "Not allowed to open url with blanks or control characters"},
        {"mailto:a@b.c\x7f", "Not allowed to open url with blanks or control characters"},
        {"mailto:a@b.c?attach=/home/u/.ssh/id_rsa", "Not allowed to open a mail link that attaches a file"},
        {"mailto:a@b.c?subject=x&Attachment=%2Fetc%2Fpasswd", "Not allowed to open a mail link that attaches a file"},
        {"MAILTO:a@b.c?body=x&att%61ch=f", "Not allowed to open a mail link that attaches a file"},
    };
    for (const auto& r : refused) {
        auto answer = opener_allows(t, r.url);
        ASSERT_FALSE(answer.ok()) << r.url;
        // The text shows which rule answered. The MAILTO row fails on the attachment, not on the
        // scheme list, so that rule ignores the scheme's case and decodes att%61ch to attach.
        EXPECT_EQ(answer.error(), r.error) << r.url;
    }
    // The word attach is refused as a parameter name of a mail link; in a value or a web address
    // it passes.
    for (const char* u : {"mailto:a@b.c?subject=attach%20me&body=attachment", "https://example.com/?attach=1",
                          "https://example.com/a%20b"}) {
        EXPECT_TRUE(opener_allows(t, u).ok()) << u;
    }
    // The star takes bx and the question mark takes d. In abxc nothing is left for the question
    // mark, which needs exactly one character.
    EXPECT_TRUE(glob_match("a*c?", "abxcd"));
    EXPECT_FALSE(glob_match("a*c?", "abxc"));
}

TEST(Grants, WritesGoOnlyToPathsTheDialogReturned) {
    DialogScope scope;
    EXPECT_FALSE(scope.allows("/home/u/activity.csv"));
    scope.allow("/home/u/activity.csv");
    EXPECT_TRUE(scope.allows("/home/u/activity.csv"));
    EXPECT_TRUE(scope.allows("/home/u/./activity.csv"));
    EXPECT_FALSE(scope.allows("/home/u/other.csv"));
    // Having the granted path as its beginning does not help: with the dots resolved this names
    // /home/u/.bashrc, which was not returned.
    EXPECT_FALSE(scope.allows("/home/u/activity.csv/../.bashrc"));
}

}  // namespace
}  // namespace quindarex
