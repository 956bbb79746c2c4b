/*
 * Walks the DER encoding of an X.509 certificate just far enough to cut out its
 * SubjectPublicKeyInfo. read_der_header() decodes a length, element_end() turns it into the
 * position of the next element, and find_spki() steps over the fields ahead of the key. An element
 * on that path that runs past the bytes gives nullopt.
 */
#include "tls/der_reader.hpp"

namespace quindarex::tls {

std::optional<DerHeader> read_der_header(std::span<const std::uint8_t> bytes, std::size_t pos) {
    // Testing pos first keeps the unsigned subtraction from wrapping.
    if (pos >= bytes.size() || bytes.size() - pos < 2) return std::nullopt;
    std::uint8_t l = bytes[pos + 1];
    std::size_t at = pos + 2;
    if (l < 0x80) return DerHeader{at, l};
    // Long form: the low seven bits count the big-endian length bytes that follow. For 30 82 01 0A
    // at 0, n is 2, the length 266 and the content starts at 4.
    std::size_t n = l & 0x7F;
    // Four bytes at most keep the length within 32 bits.
    if (n > 4) return std::nullopt;
    if (bytes.size() - at < n) return std::nullopt;
    std::uint64_t len = 0;
    for (std::size_t i = 0; i < n; ++i) len = (len << 8) | bytes[at + i];
    return DerHeader{at + n, len};
}

namespace {

// The end of the element at pos when its content ends within the bytes.
std::optional<std::size_t> element_end(std::span<const std::uint8_t> bytes, std::size_t pos) {
    auto h = read_der_header(bytes, pos);
    if (!h) return std::nullopt;
    // Compared with the room left instead of adding first, so a huge length cannot overflow the
    // sum.
    if (h->content_length > bytes.size() - h->content_start) return std::nullopt;
    return h->content_start + static_cast<std::size_t>(h->content_length);
}

// Steps inside a SEQUENCE: its header is passed, its declared length is not used.
std::optional<std::size_t> enter_sequence(std::span<const std::uint8_t> bytes, std::size_t pos) {
    if (pos >= bytes.size() || bytes[pos] != 0x30) return std::nullopt;
    auto h = read_der_header(bytes, pos);
    if (!h || h->content_start >= bytes.size()) return std::nullopt;
    return h->content_start;
}

}  // namespace

bool DerReader::advance() {
    auto end = element_end(bytes_, pos_);
    if (!end) return false;
    pos_ = *end;
    return true;
}

bool DerReader::skip_element() { return advance(); }

std::optional<std::span<const std::uint8_t>> DerReader::read_element_raw() {
    // Starting at the tag keeps the header in the returned span, which views the caller's bytes.
    std::size_t start = pos_;
    if (!advance()) return std::nullopt;
    return bytes_.subspan(start, pos_ - start);
}

std::optional<std::span<const std::uint8_t>> find_spki(std::span<const std::uint8_t> cert) {
    if (cert.size() < 2) return std::nullopt;
    auto pos = enter_sequence(cert, 0);
    if (!pos) return std::nullopt;
    pos = enter_sequence(cert, *pos);
    if (!pos) return std::nullopt;
    // The explicit version field is absent from v1 certificates, where the serial number comes
    // first.
    if (*pos < cert.size() && cert[*pos] == 0xA0) {
        pos = element_end(cert, *pos);
        if (!pos) return std::nullopt;
    }
    // Serial number, signature algorithm, issuer.
    for (int i = 0; i < 3; ++i) {
        pos = element_end(cert, *pos);
        if (!pos) return std::nullopt;
    }
    DerReader r(cert, *pos);
    if (!r.skip_element()) return std::nullopt;  // validity
    if (!r.skip_element()) return std::nullopt;  // subject
    return r.read_element_raw();
}

}  // namespace quindarex::tls
