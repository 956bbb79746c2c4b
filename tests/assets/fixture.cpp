/*
 * Builds the small export shared by the asset tests and packs it into a store. The tests count on
 * its exact make-up, such as the number of identical files, inline scripts and .js files, so a row
 * added here can change the numbers they expect.
 */
#include "tests/assets/fixture.hpp"

#include <gtest/gtest.h>

namespace quindarex::test {

std::vector<assets::ExportFile> sample_export() {
    // Two inline scripts count here; the one with a src and the one inside the comment do not. The
    // upper-case tag checks that tag names are matched in any case.
    std::string index = std::string("<!doctype html><html><head><script>") + kInlineA +
                        "</script><script src=\"/_app/chunks/app.js\"></script><!-- <script>not one</script> -->"
                        "</head><body><SCRIPT type=\"text/javascript\">" +
                        kInlineB + "</SCRIPT></body></html>";
    std::string not_found =
        "<!doctype html><html><head><style>body{color:red}</style><script>x()</script></head>"
        "<body>404</body></html>";
    // The icon texts need explicit lengths because kIco begins with a NUL, which would end a C
    // string at once.
    return {
        {"/index.html", index},
        {"/404.html", not_found},
        {"/_not-found.html", not_found},
        {"/deep/index.html", "<p>deep</p>"},
        {"/_app/chunks/app.js", kAppJs},
        {"/_app/chunks/other.js", "export const x = 1;\n"},
        {"/_app/chunks/other.js.map", "{}"},
        {"/_app/chunks/style.css", "body{}"},
        {"/favicon.ico", std::string(kIco, 10)},
        {"/_app/media/favicon.0b3bf435.ico", std::string(kIco, 10)},
        {"/icon.png", std::string(kPng, 18)},
        {"/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"/index.txt", "page data"},
        {"/manifest.json", "[]"},
        {"/notes.rtf", "{\\rtf1}"},
        {"/clip.mp4", "not really a video"},
        {"/blob.bin", "binary"},
        {"/table.csv", "a,b"},
        {"/x.jsonld", "{}"},
        {"/theme.less", "a{}"},
        {"/mod.mjs", "export{}"},
        {"/weird.xyz", "<script>alert(1)</script>"},
        {"/feed.xml", "<?xml version=\"1.0\"?><feed/>"},
        {"/Caps.txt", "upper"},
    };
}

std::unique_ptr<assets::InMemoryStore> sample_store() {
    auto packed = assets::pack_export(sample_export(), 5);
    EXPECT_TRUE(packed.ok()) << (packed.ok() ? "" : packed.error());
    return std::make_unique<assets::InMemoryStore>(std::move(packed).value());
}

}  // namespace quindarex::test
