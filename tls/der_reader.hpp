#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quindarex::tls {

// A read cursor over borrowed DER bytes; what it returns are sub-ranges of the same bytes.
// After a failure the position may have moved and the reader is not used again.
class DerReader {
public:
    explicit DerReader(std::span<const std::uint8_t> bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {}

    // Passes over one whole element (header and content).
    bool skip_element();
    // The next whole element, from its tag byte to the end of its content.
    std::optional<std::span<const std::uint8_t>> read_element_raw();

    std::size_t position() const { return pos_; }

private:
    bool advance();

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_;
};

// An element header: where its content starts and how long it is (nothing when a byte lies outside).
struct DerHeader {
    std::size_t content_start;
    std::uint64_t content_length;
};
std::optional<DerHeader> read_der_header(std::span<const std::uint8_t> bytes, std::size_t pos);

// The DER SubjectPublicKeyInfo element of an X.509 certificate, found by walking its structure in place.
std::optional<std::span<const std::uint8_t>> find_spki(std::span<const std::uint8_t> cert);

}  // namespace quindarex::tls
