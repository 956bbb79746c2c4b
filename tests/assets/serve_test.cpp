/*
 * Checks how a request URL becomes a served asset: the path is normalised, a stored file is looked
 * up with fallbacks, a content type is chosen, and documents get a content security policy. Most
 * tests run serve_request over the sample store with an empty or the configured policy text. When
 * a page has style placeholders, its body and its header receive the same nonce, so the last test
 * reads both together.
 */
#include "assets/serve.hpp"

#include <gtest/gtest.h>

#include "app_context/app_context.hpp"
#include "assets/nonce_placeholders.hpp"
#include "tests/assets/fixture.hpp"

namespace quindarex::assets {
namespace {

constexpr const char* kOrigin = "quindarex-app://localhost";

std::string body_of(const EmbeddedAssetStore& s, const std::string& key) { return s.get(key).value_or("<none>"); }

TEST(Serve, NormalisesThePathAndFollowsTheFallbacks) {
    auto s = test::sample_store();
    // The rows cover the exact key, the name with .html added, the name with /index.html added,
    // and the home page for the rest. Escapes are decoded, %64 to d and %2E to a dot; query and
    // fragment are dropped; letter case counts, so /caps.txt goes to the home page.
    struct Case {
        std::string url;
        std::string key;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html/", "/index.html"},
        {"/404", "/404.html"},
        {"/_not-found", "/_not-found.html"},
        {"/deep", "/deep/index.html"},
        {"/deep/", "/deep/index.html"},
        {"/%64eep/index%2Ehtml", "/deep/index.html"},
        {"/icon.png?v=3#top", "/icon.png"},
        {"/Caps.txt", "/Caps.txt"},
        {"/caps.txt", "/index.html"},
        {"/some/route/that/is/not/there", "/index.html"},
        {"/%ff%fe", "/index.html"},
    };
    for (const auto& c : cases) {
        ServedAsset r = serve_request(s->store(), kOrigin + c.url, "default-src 'self'", [] { return 7u; });
        EXPECT_EQ(r.status, 200) << c.url;
        std::string want = body_of(s->store(), c.key);
        // Pages are served with their policy.
        if (c.key.find(".html") != std::string::npos) {
            EXPECT_TRUE(r.content_security_policy.has_value()) << c.url;
        } else {
            EXPECT_FALSE(r.content_security_policy.has_value()) << c.url;
        }
        // Only 20 characters are compared because a served page carries a nonce where the stored
        // one has the placeholder. On the 404 page they end inside the html tag, before the first
        // style.
        EXPECT_EQ(r.body.substr(0, 20), want.substr(0, 20)) << c.url;
    }
    // Another host gives the empty path, which is the home page.
    EXPECT_EQ(request_path("quindarex-app://elsewhere/icon.png"), "");
    EXPECT_EQ(serve_request(s->store(), "quindarex-app://elsewhere/icon.png", "").content_type, "text/html");
    EXPECT_EQ(normalise_path("/a%20b/"), "a b");
    // Broken escapes stay as they are written: %zz has no hex digits and %4 has one too few.
    EXPECT_EQ(normalise_path("/%zz%4"), "%zz%4");
    // C3 opens a two-byte UTF-8 character that 28 cannot finish, so that byte becomes U+FFFD and
    // the parenthesis stays.
    EXPECT_EQ(normalise_path("/%C3%28"), "\xEF\xBF\xBD(");
}

TEST(Serve, AStoreWithoutTheHomePageAnswersAssetNotFound) {
    auto packed = pack_export({{"/a.txt", "a"}}, 1);
    ASSERT_TRUE(packed.ok());
    InMemoryStore s(std::move(packed).value());
    ServedAsset r = serve_request(s.store(), std::string(kOrigin) + "/missing/x%20y", "");
    // With the home page absent the last fallback fails as well. The body names the normalised
    // path, without its leading slash and with %20 decoded.
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "asset not found: missing/x y");
    EXPECT_EQ(serve_request(s.store(), std::string(kOrigin) + "/a.txt", "").body, "a");
}

TEST(Serve, ContentTypesBySignatureThenExtension) {
    auto s = test::sample_store();
    struct Row {
        const char* key;
        const char* type;
    } rows[] = {
        {"/logo.svg", "image/svg+xml"},
        {"/icon.png", "image/png"},
        {"/favicon.ico", "image/vnd.microsoft.icon"},
        {"/_app/chunks/style.css", "text/css"},
        {"/theme.less", "text/css"},
        {"/table.csv", "text/csv"},
        {"/deep/index.html", "text/html"},
        {"/_app/chunks/app.js", "text/javascript"},
        {"/mod.mjs", "text/javascript"},
        {"/manifest.json", "application/json"},
        {"/x.jsonld", "application/ld+json"},
        {"/clip.mp4", "video/mp4"},
        {"/blob.bin", "application/octet-stream"},
        {"/notes.rtf", "application/rtf"},
        {"/index.txt", "text/plain"},
        {"/feed.xml", "application/xml"},
        {"/_app/chunks/other.js.map", "application/octet-stream"},
        {"/weird.xyz", "application/octet-stream"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(serve_request(s->store(), std::string(kOrigin) + r.key, "").content_type, r.type) << r.key;
    }
    // PNG bytes win over the .txt name, while the .ico below, with no known signature, falls back
    // to its extension.
    EXPECT_EQ(content_type("/renamed.txt", "\x89PNG\r\n\x1a\nxx"), "image/png");
    EXPECT_EQ(content_type("/x.sass", ""), "text/css");
    EXPECT_EQ(content_type("/x.styl", ""), "text/css");
    EXPECT_EQ(content_type("/x.ico", "plain"), "image/vnd.microsoft.icon");
}

TEST(Policy, TheConfiguredTextHasEightDirectivesWithEveryHostFromTheSettings) {
    // The pieces join into one text that is compared whole, so the order of directives and hosts
    // counts too.
    EXPECT_EQ(
        content_security_policy(),
        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
        "img-src 'self' https: data: asset: blob:; font-src 'self' https: data:; connect-src 'self' ipc: "
        "asset: https://app.quindarex.io https://api.dexscreener.com https://tokens.jup.ag "
        "https://sns-sdk-proxy.bonfida.workers.dev https://api.coingecko.com https://*.ingest.crashes.quindarex.io; "
        "worker-src 'self' blob:; media-src 'self' asset:");
}

TEST(Policy, ExtensionAddsSelfNoncesAndHashesInOrderAndLeavesOtherDirectives) {
    HashRecord hashes[] = {{HashRecord::Kind::Script, "'sha256-A'"},
                           {HashRecord::Kind::Style, "'sha256-S'"},
                           {HashRecord::Kind::Script, "'sha256-B'"}};
    // The script directive gains 'self', then the nonces, then the script hashes A and B in their
    // given order. The style directive is absent, so it is added at the end with 'self', its nonce
    // and hash S; spare blanks vanish.
    EXPECT_EQ(
        extend_policy("default-src 'self';  script-src 'wasm-unsafe-eval' ; img-src https:", hashes, {"1", "2"}, {"3"}),
        "default-src 'self'; script-src 'wasm-unsafe-eval' 'self' 'nonce-1' 'nonce-2' 'sha256-A' 'sha256-B'; "
        "img-src https:; style-src 'self' 'nonce-3' 'sha256-S'");
    // With nothing to add the text is unchanged and no style directive appears; an existing 'self'
    // is not repeated.
    EXPECT_EQ(extend_policy("script-src 'self'", {}, {}, {}), "script-src 'self'");
    EXPECT_EQ(extend_policy("script-src 'self' x", {}, {"9"}, {}), "script-src 'self' x 'nonce-9'");
}

TEST(Policy, EveryDocumentTypeCarriesThePolicyAndNothingElseDoes) {
    auto s = test::sample_store();
    const std::string policy = content_security_policy();
    // SVG and XML count as documents beside HTML, since a web view can run script in them when it
    // opens them.
    struct Row {
        const char* path;
        bool document;
    } rows[] = {
        {"/", true},           {"/deep", true},
        {"/logo.svg", true},   {"/feed.xml", true},
        {"/weird.xyz", false}, {"/icon.png", false},
        {"/index.txt", false}, {"/manifest.json", false},
        {"/blob.bin", false},  {"/_app/chunks/app.js", false},
    };
    for (const auto& r : rows) {
        ServedAsset a = serve_request(s->store(), std::string(kOrigin) + r.path, policy);
        EXPECT_EQ(a.content_security_policy.has_value(), r.document) << r.path << " " << a.content_type;
        if (r.document) {
            EXPECT_EQ(a.content_security_policy->rfind("default-src 'self'; script-src 'self'", 0), 0u) << r.path;
        }
    }
    // An unknown file never reaches the web view as a page, whatever it holds.
    EXPECT_EQ(serve_request(s->store(), std::string(kOrigin) + "/weird.xyz", policy).content_type,
              "application/octet-stream");
}

TEST(Policy, EachPageResponseCarriesFreshNoncesMatchingItsHeader) {
    auto s = test::sample_store();
    std::uint64_t next = 100;
    // A counter in place of random numbers makes the nonces predictable: the first response draws
    // 100, the next 101.
    auto nonces = [&next] { return next++; };
    const std::string policy = content_security_policy();
    ServedAsset a = serve_request(s->store(), std::string(kOrigin) + "/404", policy, nonces);
    ServedAsset b = serve_request(s->store(), std::string(kOrigin) + "/404", policy, nonces);
    ASSERT_TRUE(a.content_security_policy && b.content_security_policy);
    EXPECT_NE(a.body.find("nonce=\"100\""), std::string::npos) << a.body;
    EXPECT_NE(a.content_security_policy->find("style-src 'self' 'unsafe-inline' 'nonce-100'"), std::string::npos)
        << *a.content_security_policy;
    EXPECT_NE(b.body.find("nonce=\"101\""), std::string::npos);
    EXPECT_EQ(a.body.find(kStyleNoncePlaceholder), std::string::npos);
    // The home page: 'self', 'wasm-unsafe-eval', its two inline hashes, then the two global ones; styles untouched.
    ServedAsset home = serve_request(s->store(), std::string(kOrigin) + "/", policy, nonces);
    auto hashes = s->store().csp_hashes("/index.html");
    std::string script = "script-src 'self' 'wasm-unsafe-eval'";
    for (const auto& h : hashes) script += " " + std::string(h.source);
    // The closing semicolon proves that nothing follows the hashes. The home page has no style
    // tag, so its style directive gets no nonce.
    EXPECT_NE(home.content_security_policy->find(script + ";"), std::string::npos) << *home.content_security_policy;
    EXPECT_NE(home.content_security_policy->find("style-src 'self' 'unsafe-inline';"), std::string::npos);
    // A real nonce source gives different nonces each time.
    EXPECT_NE(secure_random_u64(), secure_random_u64());
}

}  // namespace
}  // namespace quindarex::assets
