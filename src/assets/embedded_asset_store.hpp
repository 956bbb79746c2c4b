#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/perfect_hash.hpp"

namespace quindarex::assets {

// One source expression of the content security policy, "'sha256-...'", for a script or a style.
struct HashRecord {
    enum class Kind : std::uint8_t { Script = 0, Style = 1 };
    Kind kind = Kind::Script;
    std::string_view source;
};

// A file of the interface: its key ("/index.html"), where its brotli stream lies in the blob, and the size of
// the file the stream decodes to.
struct AssetEntry {
    std::string_view key;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t decoded_length = 0;
};

// An HTML page and the run of page hash records that belong to it.
struct PageEntry {
    std::string_view key;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// A perfect-hash map: every key of `entries` is found at its own slot with one hash and one comparison.
template <class Entry>
struct PerfectMap {
    std::uint64_t hash_key = 0;
    std::span<const DisplacementPair> pairs;
    std::span<const Entry> entries;

    const Entry* find(std::string_view key) const {
        if (entries.empty() || pairs.empty()) return nullptr;
        const Entry& e = entries[entry_slot(assets::hash_key(hash_key, key), pairs, entries.size())];
        return e.key == key ? &e : nullptr;
    }
};

// The interface's files compiled into the executable, with their script hashes. Read-only, any thread.
class EmbeddedAssetStore {
public:
    EmbeddedAssetStore() = default;
    EmbeddedAssetStore(PerfectMap<AssetEntry> assets, const unsigned char* blob,
                       std::span<const HashRecord> global_hashes, PerfectMap<PageEntry> pages,
                       std::span<const HashRecord> page_hashes)
        : assets_(assets), blob_(blob), global_hashes_(global_hashes), pages_(pages), page_hashes_(page_hashes) {}

    // The decompressed file; nothing when the key is absent or its stream does not decode.
    std::optional<std::string> get(std::string_view key) const;
    // Every entry as (key, compressed bytes), in table order.
    std::vector<std::pair<std::string_view, std::string_view>> iter() const;
    // The page's own hashes (when it is a page of the map), then every global script hash.
    std::vector<HashRecord> csp_hashes(std::string_view key) const;
    // The compressed stream of a key, for measuring.
    std::optional<std::string_view> compressed(std::string_view key) const;

private:
    std::string_view stream(const AssetEntry& e) const {
        return std::string_view(reinterpret_cast<const char*>(blob_) + e.offset, e.length);
    }

    PerfectMap<AssetEntry> assets_;
    const unsigned char* blob_ = nullptr;
    std::span<const HashRecord> global_hashes_;
    PerfectMap<PageEntry> pages_;
    std::span<const HashRecord> page_hashes_;
};

// One brotli stream decoded through 4 KiB input and output buffers; nothing on any decoding error.
std::optional<std::string> brotli_decode(std::string_view stream);
// One brotli stream decoded in one step into a buffer of the size it must decode to; nothing on any decoding
// error or when the stream decodes to another size.
std::optional<std::string> brotli_decode_sized(std::string_view stream, std::size_t decoded_size);

// The store compiled from the interface's export (defined by the generated tables).
const EmbeddedAssetStore& compiled_asset_store();

}  // namespace quindarex::assets
