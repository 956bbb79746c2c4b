#include "assets/pack/pack.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "assets/pack/html_scan.hpp"

namespace quindarex::assets {

namespace {

namespace fs = std::filesystem;

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

Result<std::string> compress(const std::string& bytes, int quality) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    if (size == 0) size = bytes.size() + 1024;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        return err("brotli could not compress a file");
    }
    out.resize(size);
    return out;
}

std::string hex64(std::uint64_t v) {
    char b[24];
    std::snprintf(b, sizeof b, "0x%016llxULL", static_cast<unsigned long long>(v));
    return b;
}

// A C++ string literal that holds the text exactly.
std::string literal(std::string_view s) {
    std::string out = "std::string_view(\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\%03o", c);
            out += b;
        }
    }
    out += "\", " + std::to_string(s.size()) + ")";
    return out;
}

std::string kind_name(HashRecord::Kind k) {
    return k == HashRecord::Kind::Script ? "HashRecord::Kind::Script" : "HashRecord::Kind::Style";
}

}  // namespace

Result<std::vector<ExportFile>> read_export(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return err("the export folder " + root.string() + " does not exist");
    std::vector<ExportFile> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) return err("cannot read " + it->path().string());
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string key = "/" + fs::relative(it->path(), root, ec).generic_string();
        files.push_back(ExportFile{std::move(key), ss.str()});
    }
    if (ec) return err("cannot list " + root.string() + ": " + ec.message());
    std::sort(files.begin(), files.end(), [](const ExportFile& a, const ExportFile& b) { return a.key < b.key; });
    return files;
}

std::string sha256_source(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
    int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

Result<PackedStore> pack_export(std::vector<ExportFile> files, int brotli_quality) {
    PackedStore out;
    std::sort(files.begin(), files.end(), [](const ExportFile& a, const ExportFile& b) { return a.key < b.key; });
    std::vector<PackedPage> pages;
    for (auto& f : files) {
        if (f.key.size() < 2 || f.key.front() != '/' || f.key.back() == '/') {
            return err("the export holds a file without a usable key: " + f.key);
        }
        if (ends_with(f.key, ".html")) {
            // The hashes are taken over the page as it is stored, after the placeholders went in.
            f.bytes = with_style_nonces(f.bytes);
            PackedPage page{f.key, {}};
            for (const auto& script : inline_scripts(f.bytes)) {
                page.hashes.push_back(PackedHash{HashRecord::Kind::Script, sha256_source(script)});
            }
            pages.push_back(std::move(page));
        } else if (ends_with(f.key, ".js")) {
            out.global_hashes.push_back(PackedHash{HashRecord::Kind::Script, sha256_source(f.bytes)});
        }
    }

    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> streams;
    std::vector<PackedAsset> assets;
    for (const auto& f : files) {
        auto it = streams.find(f.bytes);
        if (it == streams.end()) {
            auto c = compress(f.bytes, brotli_quality);
            if (!c.ok()) return std::move(c).take_error();
            if (out.blob.size() + c->size() > 0xffffffffULL) return err("the interface is too large to embed");
            std::pair<std::uint32_t, std::uint32_t> where{static_cast<std::uint32_t>(out.blob.size()),
                                                          static_cast<std::uint32_t>(c->size())};
            out.blob += *c;
            it = streams.emplace(f.bytes, where).first;
        }
        if (f.bytes.size() > 0xffffffffULL) return err("a file of the interface is too large to embed: " + f.key);
        out.decoded_bytes += f.bytes.size();
        assets.push_back(
            PackedAsset{f.key, it->second.first, it->second.second, static_cast<std::uint32_t>(f.bytes.size())});
    }

    std::vector<std::string> asset_keys;
    for (const auto& a : assets) asset_keys.push_back(a.key);
    auto asset_layout = build_perfect_hash(asset_keys);
    if (!asset_layout.ok()) return std::move(asset_layout).take_error();
    out.asset_hash_key = asset_layout->hash_key;
    out.asset_pairs = asset_layout->pairs;
    for (std::size_t i : asset_layout->order) out.assets.push_back(assets[i]);

    std::vector<std::string> page_keys;
    for (const auto& p : pages) page_keys.push_back(p.key);
    auto page_layout = build_perfect_hash(page_keys, 0x9a9e);
    if (!page_layout.ok()) return std::move(page_layout).take_error();
    out.page_hash_key = page_layout->hash_key;
    out.page_pairs = page_layout->pairs;
    for (std::size_t i : page_layout->order) out.pages.push_back(pages[i]);
    return out;
}

std::string generated_source(const PackedStore& s, const std::string& blob_path) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(s.blob.data()), s.blob.size(), digest);
    std::string blob_sha;
    for (unsigned char c : digest) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", c);
        blob_sha += b;
    }
    std::string o;
    o += "// Generated from the interface's export by the asset packer; do not edit.\n";
    // The blob is pulled in by the assembler, which a compiler cache does not see: its digest names it here.
    o += "// blob sha256 " + blob_sha + ", " + std::to_string(s.blob.size()) + " compressed bytes, " +
         std::to_string(s.decoded_bytes) + " decoded\n";
    o += "#include \"assets/embedded_asset_store.hpp\"\n\n";
    o += "extern \"C\" const unsigned char quindarex_asset_blob[];\n";
    o += "asm(\".section .rodata\\n.balign 16\\n.global quindarex_asset_blob\\n.hidden quindarex_asset_blob\\n"
         ".type quindarex_asset_blob, @object\\nquindarex_asset_blob:\\n.incbin \\\"" +
         blob_path + "\\\"\\n.byte 0\\n.previous\\n\");\n\n";
    o += "namespace quindarex::assets {\nnamespace {\n\n";

    o += "constexpr DisplacementPair kAssetPairs[] = {";
    for (const auto& p : s.asset_pairs) o += "{" + std::to_string(p.d1) + "u, " + std::to_string(p.d2) + "u}, ";
    if (s.asset_pairs.empty()) o += "{0u, 0u}";
    o += "};\n";
    o += "constexpr AssetEntry kAssets[] = {\n";
    for (const auto& a : s.assets) {
        o += "    {" + literal(a.key) + ", " + std::to_string(a.offset) + "u, " + std::to_string(a.length) + "u, " +
             std::to_string(a.decoded_length) + "u},\n";
    }
    if (s.assets.empty()) o += "    {std::string_view(), 0u, 0u, 0u},\n";
    o += "};\n";

    o += "constexpr HashRecord kGlobalHashes[] = {\n";
    for (const auto& h : s.global_hashes) o += "    {" + kind_name(h.kind) + ", " + literal(h.source) + "},\n";
    if (s.global_hashes.empty()) o += "    {HashRecord::Kind::Script, std::string_view()},\n";
    o += "};\n";

    o += "constexpr DisplacementPair kPagePairs[] = {";
    for (const auto& p : s.page_pairs) o += "{" + std::to_string(p.d1) + "u, " + std::to_string(p.d2) + "u}, ";
    if (s.page_pairs.empty()) o += "{0u, 0u}";
    o += "};\n";
    std::string page_hashes;
    std::size_t n_page_hashes = 0;
    o += "constexpr PageEntry kPages[] = {\n";
    for (const auto& p : s.pages) {
        o += "    {" + literal(p.key) + ", " + std::to_string(n_page_hashes) + "u, " + std::to_string(p.hashes.size()) +
             "u},\n";
        for (const auto& h : p.hashes) {
            page_hashes += "    {" + kind_name(h.kind) + ", " + literal(h.source) + "},\n";
            ++n_page_hashes;
        }
    }
    if (s.pages.empty()) o += "    {std::string_view(), 0u, 0u},\n";
    o += "};\n";
    o += "constexpr HashRecord kPageHashes[] = {\n" + page_hashes;
    if (n_page_hashes == 0) o += "    {HashRecord::Kind::Script, std::string_view()},\n";
    o += "};\n\n}  // namespace\n\n";

    auto count = [](std::size_t n) { return std::to_string(n) + "u"; };
    o += "const EmbeddedAssetStore& compiled_asset_store() {\n";
    o += "    static const EmbeddedAssetStore store(\n";
    o += "        PerfectMap<AssetEntry>{" + hex64(s.asset_hash_key) + ", std::span(kAssetPairs, " +
         count(s.asset_pairs.size()) + "), std::span(kAssets, " + count(s.assets.size()) + ")},\n";
    o += "        quindarex_asset_blob, std::span(kGlobalHashes, " + count(s.global_hashes.size()) + "),\n";
    o += "        PerfectMap<PageEntry>{" + hex64(s.page_hash_key) + ", std::span(kPagePairs, " +
         count(s.page_pairs.size()) + "), std::span(kPages, " + count(s.pages.size()) + ")},\n";
    o += "        std::span(kPageHashes, " + count(n_page_hashes) + "));\n";
    o += "    return store;\n}\n\n}  // namespace quindarex::assets\n";
    return o;
}

InMemoryStore::InMemoryStore(PackedStore packed) : packed_(std::move(packed)) {
    for (const auto& a : packed_.assets) assets_.push_back(AssetEntry{a.key, a.offset, a.length, a.decoded_length});
    for (const auto& h : packed_.global_hashes) globals_.push_back(HashRecord{h.kind, h.source});
    for (const auto& p : packed_.pages) {
        pages_.push_back(PageEntry{p.key, static_cast<std::uint32_t>(page_hashes_.size()),
                                   static_cast<std::uint32_t>(p.hashes.size())});
        for (const auto& h : p.hashes) page_hashes_.push_back(HashRecord{h.kind, h.source});
    }
    store_ = EmbeddedAssetStore(PerfectMap<AssetEntry>{packed_.asset_hash_key, packed_.asset_pairs, assets_},
                                reinterpret_cast<const unsigned char*>(packed_.blob.data()), globals_,
                                PerfectMap<PageEntry>{packed_.page_hash_key, packed_.page_pairs, pages_}, page_hashes_);
}

}  // namespace quindarex::assets
