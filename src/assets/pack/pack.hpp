#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/embedded_asset_store.hpp"
#include "core/result.hpp"

namespace quindarex::assets {

// One file of the interface's export under its key ("/index.html").
struct ExportFile {
    std::string key;
    std::string bytes;
};

struct PackedHash {
    HashRecord::Kind kind = HashRecord::Kind::Script;
    std::string source;
};

struct PackedAsset {
    std::string key;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t decoded_length = 0;
};

struct PackedPage {
    std::string key;
    std::vector<PackedHash> hashes;
};

// The three tables of the store, entries in slot order, with the blob of brotli streams they point into.
struct PackedStore {
    std::string blob;
    std::uint64_t asset_hash_key = 0;
    std::vector<DisplacementPair> asset_pairs;
    std::vector<PackedAsset> assets;
    std::vector<PackedHash> global_hashes;
    std::uint64_t page_hash_key = 0;
    std::vector<DisplacementPair> page_pairs;
    std::vector<PackedPage> pages;
    std::uint64_t decoded_bytes = 0;
};

// Every regular file below the folder, keyed by its path inside it; whatever the names, in byte order of the keys.
Result<std::vector<ExportFile>> read_export(const std::filesystem::path& root);

// "'sha256-" + the padded base64 of the SHA-256 digest + "'".
std::string sha256_source(std::string_view bytes);

// Nonce placeholders into the pages' inline styles, hashes over the final bytes, one stream per distinct file.
Result<PackedStore> pack_export(std::vector<ExportFile> files, int brotli_quality = 11);

// The generated C++ source of the tables; `blob_path` is the file the blob was written to.
std::string generated_source(const PackedStore& store, const std::string& blob_path);

// A store over packed tables held in memory, for checks of the packer and the serving rules.
class InMemoryStore {
public:
    explicit InMemoryStore(PackedStore packed);
    InMemoryStore(const InMemoryStore&) = delete;
    InMemoryStore& operator=(const InMemoryStore&) = delete;
    const EmbeddedAssetStore& store() const { return store_; }
    const PackedStore& packed() const { return packed_; }

private:
    PackedStore packed_;
    std::vector<AssetEntry> assets_;
    std::vector<HashRecord> globals_;
    std::vector<PageEntry> pages_;
    std::vector<HashRecord> page_hashes_;
    EmbeddedAssetStore store_;
};

}  // namespace quindarex::assets
