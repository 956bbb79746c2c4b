/*
 * Checks the packing of an export into compressed streams and script hashes, and the reading of
 * files back out of the store. Most tests pack a small file set, wrap the result in a store and
 * compare decoded files or hashes with the input; others call the page scanner, the folder reader
 * and the decoders directly. The last one decodes the store compiled into the program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "assets/embedded_asset_store.hpp"
#include "assets/nonce_placeholders.hpp"
#include "assets/pack/html_scan.hpp"
#include "assets/pack/pack.hpp"
#include "tests/assets/fixture.hpp"
#include "tests/support/temp_home.hpp"

namespace quindarex::assets {
namespace {

TEST(Pack, IdenticalFilesShareOneStreamAndEveryKeyDecodesToItsFile) {
    auto s = test::sample_store();
    const auto files = test::sample_export();
    std::set<std::uint32_t> offsets;
    for (const auto& a : s->packed().assets) offsets.insert(a.offset);
    // Three pairs of identical files: the not-found pages, the favicon copies, and the two "{}" files.
    EXPECT_EQ(s->packed().assets.size(), files.size());
    // The sample has 24 files and three duplicates, so 21 different offsets remain.
    EXPECT_EQ(offsets.size(), files.size() - 3);
    for (const auto& f : files) {
        auto got = s->store().get(f.key);
        ASSERT_TRUE(got.has_value()) << f.key;
        // Pages are stored with nonce placeholders in their style tags, so their bytes may differ
        // from the input.
        if (f.key.size() > 5 && f.key.substr(f.key.size() - 5) == ".html") continue;
        EXPECT_EQ(*got, f.bytes) << f.key;
    }
    EXPECT_EQ(s->store().get("/favicon.ico"), s->store().get("/_app/media/favicon.0b3bf435.ico"));
    // Keys are exact: letter case and the leading slash both count.
    EXPECT_FALSE(s->store().get("/caps.txt").has_value());
    EXPECT_FALSE(s->store().get("index.html").has_value());
    EXPECT_EQ(s->store().iter().size(), files.size());
}

TEST(Pack, HashesCoverEveryScriptFileAndEachPagesInlineScriptsInOrder) {
    auto s = test::sample_store();
    // Global: the two ".js" files, not the source map or the ".mjs" module.
    auto globals = s->store().csp_hashes("/app.js");
    ASSERT_EQ(globals.size(), 2u);
    EXPECT_EQ(globals[0].source, sha256_source(test::kAppJs));
    // Two quotes, the seven characters of sha256- and the 44 base64 characters of a 32-byte hash:
    // 2 + 7 + 44 = 53.
    EXPECT_EQ(globals[0].source.size(), 53u);
    auto index = s->store().csp_hashes("/index.html");
    // Two inline scripts come first, then the two global hashes. The script with a src and the one
    // inside a comment add none.
    ASSERT_EQ(index.size(), 4u);
    EXPECT_EQ(index[0].source, sha256_source(test::kInlineA));
    EXPECT_EQ(index[1].source, sha256_source(test::kInlineB));
    EXPECT_EQ(index[2].source, globals[0].source);
    EXPECT_EQ(s->store().csp_hashes("/404.html").size(), 3u);
    EXPECT_EQ(s->store().csp_hashes("/_not-found.html").size(), 3u);
    // A page without inline scripts is still a page of the map, with no hashes of its own.
    EXPECT_EQ(s->store().csp_hashes("/deep/index.html").size(), 2u);
}

TEST(Pack, StylesGetTheNoncePlaceholderAndScriptHashesFollowTheStoredPage) {
    // The nonce goes straight after the tag name, whose case is kept, and replaces an old one.
    std::string page =
        with_style_nonces("<style>a{}</style><STYLE media=\"x\">b{}</STYLE><style nonce=\"old\">c</style>");
    std::string ph(kStyleNoncePlaceholder);
    EXPECT_EQ(page, "<style nonce=\"" + ph + "\">a{}</style><STYLE nonce=\"" + ph + "\" media=\"x\">b{}</STYLE>" +
                        "<style nonce=\"" + ph + "\">c</style>");
    EXPECT_EQ(inline_scripts("<script src=a></script><script async>one</script><scripts>no</scripts>"
                             "<!--<script>two</script>--><script>three</script>"),
              (std::vector<std::string>{"one", "three"}));
    // A script that contains a style tag is hashed over the page as stored, placeholder and all.
    auto packed = pack_export({{"/index.html", "<script>var s='<style>';</script>"}}, 1);
    ASSERT_TRUE(packed.ok());
    InMemoryStore s(std::move(packed).value());
    auto stored = s.store().get("/index.html");
    ASSERT_TRUE(stored.has_value());
    // Scans the decoded page rather than the input: the placeholder was put into the script's
    // text, so a hash of the input would differ.
    auto scripts = inline_scripts(*stored);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(s.store().csp_hashes("/index.html").front().source, sha256_source(scripts[0]));
}

TEST(Pack, ChangingOneByteOfAScriptChangesItsHash) {
    auto a = pack_export({{"/a.js", "let x = 1;"}}, 1);
    auto b = pack_export({{"/a.js", "let x = 2;"}}, 1);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a->global_hashes[0].source, b->global_hashes[0].source);
}

TEST(Pack, ReadsAnyFolderWhateverItsFileNames) {
    test::TempHome home;
    std::filesystem::path root = home.path() / "export";
    std::filesystem::create_directories(root / "some" / "deeper folder");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is read.
    std::ofstream(root / "x.html") << "<p>x</p>";
    std::ofstream(root / "some" / "deeper folder" / "ünï.js") << "1";
    auto files = read_export(root);
    ASSERT_TRUE(files.ok()) << files.error();
    ASSERT_EQ(files->size(), 2u);
    // Keys are relative to the folder, with a leading slash, and come here in sorted order.
    EXPECT_EQ((*files)[0].key, "/some/deeper folder/ünï.js");
    EXPECT_EQ((*files)[1].key, "/x.html");
    EXPECT_FALSE(read_export(root / "missing").ok());
}

TEST(Decode, ACorruptOrTruncatedOrOverlongStreamIsNotFound) {
    auto packed = pack_export({{"/a.txt", std::string(20000, 'a') + "tail"}}, 5);
    ASSERT_TRUE(packed.ok());
    // With one file packed, the blob is that file's stream and nothing else.
    const std::string& stream = packed->blob;
    EXPECT_EQ(brotli_decode(stream), std::string(20000, 'a') + "tail");
    EXPECT_FALSE(brotli_decode(stream.substr(0, stream.size() - 1)).has_value());
    // Bytes after the end of the stream are refused, not ignored.
    EXPECT_FALSE(brotli_decode(stream + "x").has_value());
    EXPECT_FALSE(brotli_decode("\xff\xff\xff garbage").has_value());
    EXPECT_FALSE(brotli_decode("").has_value());
}

TEST(Decode, TheOneStepDecodeAnswersOnlyAFileOfTheStatedSize) {
    const std::string file = std::string(20000, 'a') + "tail";
    auto packed = pack_export({{"/a.txt", file}, {"/empty.txt", ""}}, 5);
    ASSERT_TRUE(packed.ok());
    InMemoryStore store(std::move(packed).value());
    auto stream = store.store().compressed("/a.txt").value();
    EXPECT_EQ(brotli_decode_sized(stream, file.size()), file);
    for (std::size_t wrong : {file.size() - 1, file.size() + 1, std::size_t{0}, std::size_t{4096}}) {
        EXPECT_FALSE(brotli_decode_sized(stream, wrong).has_value()) << wrong;
    }
    EXPECT_FALSE(brotli_decode_sized(std::string(stream) + "x", file.size()).has_value());
    EXPECT_FALSE(brotli_decode_sized(stream.substr(0, stream.size() - 1), file.size()).has_value());
    // The store's entries carry their decoded sizes, an empty file included.
    EXPECT_EQ(store.store().get("/a.txt"), file);
    // An optional holding empty text is not the same as no value, so an empty file differs from a
    // missing one.
    EXPECT_EQ(store.store().get("/empty.txt"), "");
}

TEST(CompiledStore, HoldsTheInterfaceWithItsPages) {
    const EmbeddedAssetStore& s = compiled_asset_store();
    auto index = s.get("/index.html");
    ASSERT_TRUE(index.has_value());
    EXPECT_NE(index->find("<"), std::string::npos);
    EXPECT_FALSE(s.iter().empty());
    for (const auto& [key, stream] : s.iter()) {
        // Decoding without a stated size gives an independent result to hold against get.
        auto decoded = brotli_decode(stream);
        ASSERT_TRUE(decoded.has_value()) << key;
        // The compiled tables' sizes are right for every file.
        EXPECT_EQ(s.get(key), decoded) << key;
    }
}

}  // namespace
}  // namespace quindarex::assets
