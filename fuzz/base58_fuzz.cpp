// Base58 maps byte strings one to one onto texts: a text that decodes encodes back to itself, and any bytes
// encode to a text that decodes back to them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/encoding/base58.hpp"
#include "fuzz/check.hpp"

using quindarex::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long inputs only slow the quadratic coder down; keys and signatures are under 100 characters.
    if (size > 256) return 0;
    auto text = quindarex::fuzz::as_text(data, size);
    if (auto decoded = quindarex::base58_decode(text)) {
        check(quindarex::base58_encode(*decoded) == text, "a decoded text does not encode back to itself", text);
    } else {
        constexpr std::string_view alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
        check(text.find_first_not_of(alphabet) != std::string_view::npos, "a text in the alphabet was refused", text);
    }
    std::string encoded = quindarex::base58_encode(std::span(data, size));
    auto back = quindarex::base58_decode(encoded);
    check(back.has_value(), "an encoding does not decode", encoded);
    check(*back == std::vector<std::uint8_t>(data, data + size), "bytes do not survive encoding", encoded);
    return 0;
}
