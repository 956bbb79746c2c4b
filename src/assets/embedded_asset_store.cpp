/*
 * Serves the interface's files out of one compiled-in blob of brotli streams. A key is looked up
 * in a perfect-hash map, its entry gives the stream's place in the blob, and the stream is either
 * handed out as a view or decoded into a new string. Page hashes follow a similar path through a
 * second map, whose entries name a run of records. The decoders keep their state in the call, and
 * lookups only read the tables.
 */
#include "assets/embedded_asset_store.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace quindarex::assets {

namespace {

constexpr std::size_t kBufferSize = 4096;

// Lets unique_ptr release the decoder on every return path, including the early failures.
struct DecoderFree {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

std::optional<std::string> brotli_decode(std::string_view stream) {
    std::unique_ptr<BrotliDecoderState, DecoderFree> dec(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!dec) return std::nullopt;
    std::string out;
    unsigned char in_buf[kBufferSize];
    unsigned char out_buf[kBufferSize];
    std::size_t consumed = 0;
    std::size_t avail_in = 0;
    const unsigned char* next_in = in_buf;
    for (;;) {
        // Refills only once the decoder has used up the buffer, since an earlier copy would
        // overwrite unread bytes. A stream of 5000 bytes goes in as 4096 and then 904.
        if (avail_in == 0 && consumed < stream.size()) {
            avail_in = std::min(kBufferSize, stream.size() - consumed);
            std::copy_n(stream.data() + consumed, avail_in, in_buf);
            consumed += avail_in;
            next_in = in_buf;
        }
        std::size_t avail_out = kBufferSize;
        unsigned char* next_out = out_buf;
        BrotliDecoderResult r =
            BrotliDecoderDecompressStream(dec.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
        // Whatever the result, the bytes written this round are kept first; avail_out is the part
        // of the buffer left unused.
        out.append(reinterpret_cast<const char*>(out_buf), kBufferSize - avail_out);
        switch (r) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream make it no stream of one file.
                if (avail_in != 0 || consumed != stream.size()) return std::nullopt;
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                // The decoder wants more but the stream is spent, so it was cut short. An empty
                // stream ends here too.
                if (consumed >= stream.size()) return std::nullopt;
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // The output buffer was full; the next round offers it empty again and goes on
                // with the input still unread.
                break;
            default:
                return std::nullopt;
        }
    }
}

std::optional<std::string> brotli_decode_sized(std::string_view stream, std::size_t decoded_size) {
    // A file of size zero must still be a complete stream, so it is decoded through the buffers
    // and refused if any byte comes out.
    if (decoded_size == 0) {
        std::optional<std::string> out = brotli_decode(stream);
        if (out && !out->empty()) return std::nullopt;
        return out;
    }
    std::unique_ptr<BrotliDecoderState, DecoderFree> dec(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!dec) return std::nullopt;
    // The string is sized once, so the file is written where it stays: no growing, no copy.
    std::string out(decoded_size, '\0');
    std::size_t avail_in = stream.size();
    const auto* next_in = reinterpret_cast<const unsigned char*>(stream.data());
    std::size_t avail_out = out.size();
    auto* next_out = reinterpret_cast<unsigned char*>(out.data());
    // One call is enough because all input and all room for output are present. A request for more
    // input means a cut stream, and one for more output a file larger than stated.
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(dec.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Bytes after the end of the stream, or a file of another size, make it no stream of this entry.
    if (r != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || avail_out != 0) return std::nullopt;
    return out;
}

std::optional<std::string> EmbeddedAssetStore::get(std::string_view key) const {
    const AssetEntry* e = assets_.find(key);
    if (!e) return std::nullopt;
    return brotli_decode_sized(stream(*e), e->decoded_length);
}

std::optional<std::string_view> EmbeddedAssetStore::compressed(std::string_view key) const {
    const AssetEntry* e = assets_.find(key);
    if (!e) return std::nullopt;
    // The view points into the blob, so nothing is copied or decoded.
    return stream(*e);
}

std::vector<std::pair<std::string_view, std::string_view>> EmbeddedAssetStore::iter() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    out.reserve(assets_.entries.size());
    for (const AssetEntry& e : assets_.entries) out.emplace_back(e.key, stream(e));
    return out;
}

std::vector<HashRecord> EmbeddedAssetStore::csp_hashes(std::string_view key) const {
    std::vector<HashRecord> out;
    if (const PageEntry* p = pages_.find(key)) {
        // The run must lie within page_hashes_, as subspan does not check it. With first 2 and
        // count 3 it covers records 2, 3 and 4.
        auto own = page_hashes_.subspan(p->first, p->count);
        out.assign(own.begin(), own.end());
    }
    out.insert(out.end(), global_hashes_.begin(), global_hashes_.end());
    return out;
}

}  // namespace quindarex::assets
